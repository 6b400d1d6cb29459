#include "tools/host/AudioFiles.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrel {
namespace Tools {

namespace {

// The frames the reader reads from its file, and the writer writes to its
// file, in one call: a render in small blocks still reads and writes the
// files in large chunks, and the interleaved buffer stays bounded.
const int kMaxChunkFrames = 65536;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

} // namespace

// ---------------------------------------------------------------------------
// CAudioFileReader

CAudioFileReader::CAudioFileReader() : m_file(nullptr), m_bufferedFrames(0), m_firstBuffered(0), m_ended(false) {}

CAudioFileReader::~CAudioFileReader() { Close(); }

std::string DescribeAudioPath(const std::string& path)
{
    return path == kStandardStream ? std::string("standard input") : Quoted(path);
}

namespace {

std::string DescribeOutputPath(const std::string& path)
{
    return path == kStandardStream ? std::string("standard output") : Quoted(path);
}

} // namespace

bool OpenOutputFile(System::CReplacingFile& file, const std::string& path, bool seekable, std::string& error)
{
    if (path == kStandardStream)
        return file.OpenStandardOutput(seekable, error);
    return seekable ? file.OpenSeekable(path, error) : file.Open(path, error);
}

bool IsStandardOutput(const std::string& path)
{
    if (path == kStandardStream)
        return true;
    struct stat target;
    struct stat output;
    return ::stat(path.c_str(), &target) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
           target.st_dev == output.st_dev && target.st_ino == output.st_ino;
}

bool CAudioFileReader::Open(const std::string& path, std::string& error)
{
    Close();
    m_path = path;
    const std::string name = DescribeAudioPath(path);

    SF_INFO format;
    std::memset(&format, 0, sizeof(format));
    bool known = true;
    if (path == kStandardStream)
    {
        // Read as it comes: a pipe is read through once, in order (the
        // formats libsndfile reads that way), and its length is not known.
        struct stat info;
        const int descriptor = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0 || ::fstat(descriptor, &info) != 0)
        {
            error = "cannot read standard input: " + System::SystemErrorText(errno);
            if (descriptor >= 0)
                ::close(descriptor);
            return false;
        }
        known = S_ISREG(info.st_mode);
        m_file = sf_open_fd(descriptor, SFM_READ, &format, SF_TRUE);
        if (m_file == nullptr)
            ::close(descriptor);
    }
    else
    {
        // libsndfile opens folders and other special files without
        // complaint on some formats; only regular files are audio files
        // here.
        struct stat info;
        if (::stat(path.c_str(), &info) != 0)
        {
            error = "cannot read " + name + ": " + System::SystemErrorText(errno);
            return false;
        }
        if (!S_ISREG(info.st_mode))
        {
            error = "cannot read " + name + ": not a regular file";
            return false;
        }
        m_file = sf_open(path.c_str(), SFM_READ, &format);
    }
    if (m_file == nullptr)
    {
        error = "cannot read " + name + ": " + sf_strerror(nullptr);
        return false;
    }
    if (format.channels != 1 && format.channels != 2)
    {
        error = name + " has " + std::to_string(format.channels) +
                " channels; only mono and stereo files are supported";
        Close();
        return false;
    }
    if (format.samplerate < kMinSampleRate || format.samplerate > kMaxSampleRate)
    {
        // A forged header can claim any rate; every buffer downstream is
        // sized from it.
        error = name + " has a sample rate of " + std::to_string(format.samplerate) + " Hz; only " +
                std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz are supported";
        Close();
        return false;
    }
    m_format.sampleRate = format.samplerate;
    m_format.channels = format.channels;
    m_format.frames = known && format.frames > 0 ? static_cast<std::int64_t>(format.frames) : 0;
    return true;
}

void CAudioFileReader::Close()
{
    if (m_file != nullptr)
        sf_close(m_file);
    m_file = nullptr;
    m_format = CAudioFormat();
    m_bufferedFrames = 0;
    m_firstBuffered = 0;
    m_ended = false;
}

int CAudioFileReader::Read(float* const* channels, int frames, std::string& error)
{
    if (m_file == nullptr)
    {
        error = "no file is open";
        return -1;
    }
    // The file is read kMaxChunkFrames frames at a time, whatever the
    // callers ask for; their frames are handed out of the chunk.
    const int channelsCount = m_format.channels;
    int done = 0;
    while (done < frames)
    {
        if (m_bufferedFrames == 0)
        {
            if (m_ended)
                break;
            const std::size_t needed =
                static_cast<std::size_t>(kMaxChunkFrames) * static_cast<std::size_t>(channelsCount);
            if (m_interleaved.size() < needed)
                m_interleaved.resize(needed);
            const sf_count_t got = sf_readf_float(m_file, m_interleaved.data(), kMaxChunkFrames);
            if (got < 0 || sf_error(m_file) != SF_ERR_NO_ERROR)
            {
                error = "cannot read " + DescribeAudioPath(m_path) + ": " + sf_strerror(m_file);
                return -1;
            }
            m_ended = got < kMaxChunkFrames;
            m_bufferedFrames = static_cast<int>(got);
            m_firstBuffered = 0;
            if (got == 0)
                break;
        }
        const int chunk = std::min(frames - done, m_bufferedFrames);
        const float* from = m_interleaved.data() + static_cast<std::size_t>(m_firstBuffered) * channelsCount;
        for (int i = 0; i < chunk; ++i)
            for (int c = 0; c < channelsCount; ++c)
                channels[c][done + i] = from[static_cast<std::size_t>(i) * channelsCount + c];
        done += chunk;
        m_firstBuffered += chunk;
        m_bufferedFrames -= chunk;
    }
    return done;
}

// ---------------------------------------------------------------------------
// CAudioFileWriter

CAudioFileWriter::CAudioFileWriter() : m_file(nullptr), m_channels(0), m_framesWritten(0), m_pendingFrames(0) {}

CAudioFileWriter::~CAudioFileWriter() { Discard(); }

bool CAudioFileWriter::Create(const std::string& path, int sampleRate, int channels, std::string& error)
{
    Discard();
    if (channels < 1 || sampleRate <= 0)
    {
        error = "cannot write " + DescribeOutputPath(path) + ": invalid format";
        return false;
    }
    // libsndfile seeks back to finish the header.
    if (!OpenOutputFile(m_output, path, true, error))
        return false;
    m_path = path;

    SF_INFO format;
    std::memset(&format, 0, sizeof(format));
    format.samplerate = sampleRate;
    format.channels = channels;
    format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // The descriptor stays the output's: libsndfile does not close it, so it
    // is closed exactly once whatever happens.
    m_file = sf_open_fd(m_output.GetDescriptor(), SFM_WRITE, &format, SF_FALSE);
    if (m_file == nullptr)
    {
        // A full device already fails here, writing the header.
        error = "cannot write " + DescribeOutputPath(path) + ": " + sf_strerror(nullptr);
        Discard();
        return false;
    }
    m_channels = channels;
    m_framesWritten = 0;
    m_pendingFrames = 0;
    return true;
}

bool CAudioFileWriter::Write(const float* const* channels, int frames, std::string& error)
{
    if (m_file == nullptr)
    {
        error = "no output file is open";
        return false;
    }
    // Frames gather in a chunk of kMaxChunkFrames, written when full and
    // when the file is committed, whatever the callers hand in at a time.
    const std::size_t needed = static_cast<std::size_t>(kMaxChunkFrames) * static_cast<std::size_t>(m_channels);
    if (m_interleaved.size() < needed)
        m_interleaved.resize(needed);
    int done = 0;
    while (done < frames)
    {
        const int chunk = std::min(frames - done, kMaxChunkFrames - m_pendingFrames);
        float* to = m_interleaved.data() + static_cast<std::size_t>(m_pendingFrames) * m_channels;
        for (int i = 0; i < chunk; ++i)
            for (int c = 0; c < m_channels; ++c)
                to[static_cast<std::size_t>(i) * m_channels + c] = channels[c][done + i];
        done += chunk;
        m_pendingFrames += chunk;
        m_framesWritten += chunk;
        if (m_pendingFrames == kMaxChunkFrames && !WritePending(error))
            return false;
    }
    return true;
}

bool CAudioFileWriter::WritePending(std::string& error)
{
    const sf_count_t written = sf_writef_float(m_file, m_interleaved.data(), m_pendingFrames);
    const bool complete = written == m_pendingFrames;
    m_pendingFrames = 0;
    if (!complete)
        error = "cannot write " + DescribeOutputPath(m_path) + ": " + sf_strerror(m_file);
    return complete;
}

namespace {

std::uint32_t LittleEndian32(const unsigned char* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The PEAK chunk libsndfile adds to float files carries the time it was
// written, so that two renders of the same input and settings would differ
// in those four bytes: they are set to 0, and the peaks themselves stay.
// The chunks before the audio are walked from the RIFF header; a file
// without a PEAK chunk there is left alone.
bool ClearPeakTimeStamp(int descriptor)
{
    unsigned char header[12];
    if (::pread(descriptor, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return true;
    off_t offset = 12;
    for (int chunks = 0; chunks < 64; ++chunks)
    {
        unsigned char chunk[8];
        if (::pread(descriptor, chunk, sizeof chunk, offset) != static_cast<ssize_t>(sizeof chunk))
            return true;
        const std::uint32_t size = LittleEndian32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0)
            return true;
        if (std::memcmp(chunk, "PEAK", 4) == 0)
        {
            // The version (4 bytes), then the time stamp.
            static const unsigned char kZero[4] = {0, 0, 0, 0};
            return size >= 8 && ::pwrite(descriptor, kZero, sizeof kZero, offset + 12) == 4;
        }
        offset += 8 + static_cast<off_t>(size) + (size & 1);
    }
    return true;
}

} // namespace

bool CAudioFileWriter::Commit(std::string& error)
{
    if (m_file == nullptr)
    {
        error = "no output file is open";
        return false;
    }
    if (m_pendingFrames > 0 && !WritePending(error))
    {
        Discard();
        return false;
    }
    // sf_close writes the final header; its result is the last chance to
    // learn that the disk filled up.
    const int closed = sf_close(m_file);
    m_file = nullptr;
    if (closed != 0)
    {
        error = "cannot write " + DescribeOutputPath(m_path) + ": " + sf_error_number(closed);
        Discard();
        return false;
    }
    if (!ClearPeakTimeStamp(m_output.GetDescriptor()))
    {
        error = "cannot write " + DescribeOutputPath(m_path) + ": " + System::SystemErrorText(errno);
        Discard();
        return false;
    }
    if (!m_output.Commit(error))
    {
        Discard();
        return false;
    }
    return true;
}

void CAudioFileWriter::Discard()
{
    if (m_file != nullptr)
        sf_close(m_file);
    m_file = nullptr;
    // Only a temporary file has a name of its own: a special file stays.
    m_output.Discard();
    m_channels = 0;
    m_framesWritten = 0;
    m_pendingFrames = 0;
}

// ---------------------------------------------------------------------------
// Comparing files

bool DiffAudioFiles(const std::string& pathA, const std::string& pathB, std::int64_t from, std::int64_t to,
                    CAudioDifference& difference, std::string& error)
{
    difference = CAudioDifference();
    CAudioFileReader a;
    CAudioFileReader b;
    if (!a.Open(pathA, error) || !b.Open(pathB, error))
        return false;
    const CAudioFormat& formatA = a.GetFormat();
    const CAudioFormat& formatB = b.GetFormat();
    if (formatA.channels != formatB.channels)
    {
        error = Quoted(pathA) + " has " + std::to_string(formatA.channels) + " channels, " + Quoted(pathB) + " " +
                std::to_string(formatB.channels);
        return false;
    }
    if (formatA.sampleRate != formatB.sampleRate)
    {
        error = Quoted(pathA) + " runs at " + std::to_string(formatA.sampleRate) + " Hz, " + Quoted(pathB) + " at " +
                std::to_string(formatB.sampleRate) + " Hz";
        return false;
    }
    const int channels = formatA.channels;
    const int chunk = 4096;
    std::vector<std::vector<float>> dataA(channels, std::vector<float>(chunk));
    std::vector<std::vector<float>> dataB(channels, std::vector<float>(chunk));
    std::vector<float*> pointersA(channels);
    std::vector<float*> pointersB(channels);
    for (int c = 0; c < channels; ++c)
    {
        pointersA[c] = dataA[c].data();
        pointersB[c] = dataB[c].data();
    }
    bool endedA = false;
    bool endedB = false;
    std::int64_t frame = 0;
    while (!endedA || !endedB)
    {
        if (to >= 0 && frame >= to)
            break;
        const int gotA = endedA ? 0 : a.Read(pointersA.data(), chunk, error);
        const int gotB = endedB ? 0 : b.Read(pointersB.data(), chunk, error);
        if (gotA < 0 || gotB < 0)
            return false;
        endedA = endedA || gotA < chunk;
        endedB = endedB || gotB < chunk;
        difference.framesA += gotA;
        difference.framesB += gotB;
        const int frames = std::max(gotA, gotB);
        for (int i = 0; i < frames; ++i)
        {
            const std::int64_t at = frame + i;
            if (at < from || (to >= 0 && at >= to))
                continue;
            for (int c = 0; c < channels; ++c)
            {
                const float x = i < gotA ? dataA[c][i] : 0.0f;
                const float y = i < gotB ? dataB[c][i] : 0.0f;
                double d = 0.0;
                if (std::isnan(x) || std::isnan(y))
                    d = std::isnan(x) && std::isnan(y) ? 0.0 : HUGE_VAL;
                else if (x != y)
                    d = std::fabs(static_cast<double>(x) - static_cast<double>(y));
                if (d > difference.largest)
                {
                    difference.largest = d;
                    difference.frame = at;
                    difference.channel = c + 1;
                }
            }
        }
        frame += frames;
    }
    // The lengths are those of the whole files.
    std::string ignored;
    while (!endedA)
    {
        const int got = a.Read(pointersA.data(), chunk, ignored);
        endedA = got < chunk;
        difference.framesA += got > 0 ? got : 0;
    }
    while (!endedB)
    {
        const int got = b.Read(pointersB.data(), chunk, ignored);
        endedB = got < chunk;
        difference.framesB += got > 0 ? got : 0;
    }
    return true;
}

} // namespace Tools
} // namespace Tavrel
