/*
 * Checks the audio file reader and writer on real files in a scratch folder, comparing samples,
 * headers, error texts and what is left on disk. Audio travels as one float array per channel: the
 * reader is opened and then read in blocks until a short one, and the writer goes through Create,
 * Write and Commit in that order. Until Commit a regular output exists only under a temporary
 * name, and a writer that is dropped or discarded takes that file with it. Devices and pipes are
 * written into instead and keep their kind. Small byte helpers look into the WAV chunks directly,
 * where reading the samples back would not show a difference.
 */
#include "tools/host/AudioFiles.h"

#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Tavrel::Tools::CAudioFileReader;
using Tavrel::Tools::CAudioFileWriter;
using Tavrel::Tools::Testing::CChannels;
using Tavrel::Tools::Testing::CScratchFolder;
using Tavrel::Tools::Testing::FileExists;
using Tavrel::Tools::Testing::IsCharacterDevice;
using Tavrel::Tools::Testing::SafeDevice;
using Tavrel::Tools::Testing::MakeSine;
using Tavrel::Tools::Testing::ReadSoundFile;
using Tavrel::Tools::Testing::WriteSoundFile;
using Tavrel::Tools::Testing::WriteTextFile;

namespace {

// Reads a whole file through the reader in blocks of `block` frames.
bool ReadAll(const std::string& path, int block, CChannels& channels, std::string& error)
{
    CAudioFileReader reader;
    if (!reader.Open(path, error))
        return false;
    const int count = reader.GetFormat().channels;
    // Replaces what the caller held, but only after the file has opened: a failed open leaves
    // channels as it was, while a failed read leaves the frames collected so far.
    channels.assign(count, std::vector<float>());
    std::vector<std::vector<float>> buffers(count, std::vector<float>(block));
    // These point into the buffers, which therefore keep their size for the whole loop; only the
    // first `got` frames of each are valid after a read.
    std::vector<float*> pointers;
    for (std::vector<float>& buffer : buffers)
        pointers.push_back(buffer.data());
    for (;;)
    {
        const int got = reader.Read(pointers.data(), block, error);
        if (got < 0)
            return false;
        for (int c = 0; c < count; ++c)
            channels[c].insert(channels[c].end(), buffers[c].begin(), buffers[c].begin() + got);
        // Fewer frames than asked for means the end. 10007 frames in blocks of 333 end with a
        // block of 17; in blocks of 1 they end with an extra read that returns 0.
        if (got < block)
            return true;
    }
}

// The result borrows the sample memory: the channels must outlive it and must not be resized while
// it is in use.
std::vector<const float*> Pointers(const CChannels& channels)
{
    std::vector<const float*> pointers;
    for (const std::vector<float>& channel : channels)
        pointers.push_back(channel.data());
    return pointers;
}

std::string ReadBytes(const std::string& path)
{
    // Binary mode and stream buffer iterators keep every byte, white space included. A file that
    // cannot be opened gives an empty string, not an error.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Reads four bytes, lowest first, whatever the byte order of the machine: B8 0B 00 00 gives 3000.
// The cast to unsigned char keeps bytes from 80 up from being sign-extended into the higher bits.
// The caller makes sure that offset + 3 lies inside the string.
std::uint32_t Field(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return value;
}

// The offset of the PEAK chunk among the chunks before the audio, or npos.
std::size_t PeakChunk(const std::string& bytes)
{
    // The first 12 bytes are "RIFF", the size and "WAVE"; after them each chunk starts with a
    // 4-byte id and a 4-byte size.
    for (std::size_t offset = 12; offset + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(offset, 4);
        if (id == "PEAK")
            return offset;
        if (id == "data")
            break;
        const std::uint32_t size = Field(bytes, offset + 4);
        // RIFF pads a chunk to an even length without counting the pad in its size: a size of 5
        // moves on by 8 + 5 + 1 = 14 bytes.
        offset += 8 + size + (size & 1);
    }
    return std::string::npos;
}

} // namespace

// The same frames give the same file, whenever they are written: the PEAK
// chunk stays, with the peaks of the audio, and its time stamp is 0.
TEST(AudioFilesTest, TheSameFramesGiveTheSameFile)
{
    CScratchFolder folder;
    CChannels stereo = MakeSine(2, 3000, 44100, 440.0, 0.5);
    // A negative peak in the second channel, larger than the sine's 0.5: it has to be stored as
    // the magnitude 0.875 at frame 1234, which a search for the largest signed value would miss.
    stereo[1][1234] = -0.875f;
    const std::vector<const float*> pointers = Pointers(stereo);
    std::string error;
    for (const char* name : {"a.wav", "b.wav"})
    {
        CAudioFileWriter writer;
        ASSERT_TRUE(writer.Create(folder.File(name), 44100, 2, error)) << error;
        ASSERT_TRUE(writer.Write(pointers.data(), 3000, error)) << error;
        ASSERT_TRUE(writer.Commit(error)) << error;
    }
    const std::string a = ReadBytes(folder.File("a.wav"));
    EXPECT_EQ(a, ReadBytes(folder.File("b.wav")));
    const std::size_t peak = PeakChunk(a);
    ASSERT_NE(peak, std::string::npos);
    // The time stamp follows the chunk's id, size and version, 4 bytes each. It needs a check of
    // its own, because two files written within the same second would be equal even with a real
    // time in them.
    EXPECT_EQ(Field(a, peak + 12), 0u) << "time stamp";
    // Per channel: the largest magnitude and the frame that holds it.
    for (int c = 0; c < 2; ++c)
    {
        float largest = 0.0f;
        std::uint32_t frame = 0;
        // The strict comparison keeps the first of several equal peaks, which is the frame the
        // file is expected to name.
        for (std::uint32_t i = 0; i < 3000; ++i)
            if (std::fabs(stereo[c][i]) > largest)
            {
                largest = std::fabs(stereo[c][i]);
                frame = i;
            }
        float stored = 0.0f;
        // Each channel takes 8 bytes from offset 16 on, a float peak and then its frame number, so
        // the second channel's pair is at 24 and 28.
        const std::uint32_t bits = Field(a, peak + 16 + 8 * static_cast<std::size_t>(c));
        // The bits are copied rather than read through a cast pointer, which the aliasing rules of
        // C++ do not allow.
        std::memcpy(&stored, &bits, sizeof stored);
        EXPECT_EQ(stored, largest) << c;
        EXPECT_EQ(Field(a, peak + 20 + 8 * static_cast<std::size_t>(c)), frame) << c;
    }
}

TEST(AudioFilesTest, ReadsTheFormatsLibsndfileReadsInBlocks)
{
    CScratchFolder folder;
    const CChannels stereo = MakeSine(2, 10007, 44100, 1000.0);
    struct CCase
    {
        const char* name;
        int format;
        // One step of the sample format, since integer formats round the sine; float files have to
        // return the exact values.
        float tolerance;
    };
    const CCase cases[] = {
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0f},
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0f / 32768.0f},
        {"pcm24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1.0f / 8388608.0f},
        {"flac.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0f / 32768.0f},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string path = folder.File(test.name);
        if (!WriteSoundFile(path, stereo, 44100, test.format))
        {
            // A libsndfile built without this format cannot be tested here.
            EXPECT_NE(test.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
            // Only AIFF and FLAC can be passed over quietly: for a WAV file the expectation above
            // has already failed the test.
            continue;
        }
        {
            CAudioFileReader reader;
            std::string error;
            ASSERT_TRUE(reader.Open(path, error)) << error;
            EXPECT_EQ(reader.GetFormat().sampleRate, 44100);
            EXPECT_EQ(reader.GetFormat().channels, 2);
            EXPECT_EQ(reader.GetFormat().frames, 10007);
        }
        // One frame at a time, a size that does not divide 10007, and one larger than the whole
        // file.
        for (int block : {1, 333, 70000})
        {
            CChannels read;
            std::string error;
            ASSERT_TRUE(ReadAll(path, block, read, error)) << error;
            ASSERT_EQ(read.size(), 2u);
            ASSERT_EQ(read[0].size(), 10007u);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 10007; ++i)
                    ASSERT_NEAR(read[c][i], stereo[c][i], test.tolerance) << c << " " << i;
        }
    }
}

namespace {

// The read and write system calls this process has made so far, as the
// kernel counts them; -1 where it does not tell.
void CountSystemCalls(long long& reads, long long& writes)
{
    // Both stay at -1 if the file is not there or lacks the two names, and the test below then
    // skips itself.
    reads = writes = -1;
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    // The file holds pairs of a name and a number, and the name is read with its colon, hence the
    // colons in the comparisons.
    while (io >> name >> value)
    {
        if (name == "syscr:")
            reads = value;
        else if (name == "syscw:")
            writes = value;
    }
}

} // namespace

// Frames handed over a few at a time still reach and leave the files in
// large chunks: 200,000 frames in blocks of 16 take a few dozen system calls
// each way, not 12,500, and arrive intact.
TEST(AudioFilesTest, SmallBlocksReadAndWriteTheFilesInLargeChunks)
{
    long long reads = 0;
    long long writes = 0;
    CountSystemCalls(reads, writes);
    if (reads < 0 || writes < 0)
        GTEST_SKIP() << "the kernel does not count this process's system calls";
    CScratchFolder folder;
    const int frames = 200000;
    const int block = 16;
    const CChannels stereo = MakeSine(2, frames, 44100, 440.0, 0.5);
    const std::string path = folder.File("small-blocks.wav");
    std::string error;
    {
        CAudioFileWriter writer;
        ASSERT_TRUE(writer.Create(path, 44100, 2, error)) << error;
        long long readsBefore = 0;
        long long writesBefore = 0;
        // The counts belong to the whole process, so only differences mean anything. Taken after
        // Create, this one leaves out the calls that set the file up.
        CountSystemCalls(readsBefore, writesBefore);
        // 200,000 is exactly 12,500 blocks of 16. A frame count that the block does not divide
        // would make the last pointers run past the vectors.
        for (int start = 0; start < frames; start += block)
        {
            const float* pointers[2] = {stereo[0].data() + start, stereo[1].data() + start};
            ASSERT_TRUE(writer.Write(pointers, block, error)) << error;
        }
        CountSystemCalls(reads, writes);
        // The audio is 1,600,000 bytes, so fewer than 50 calls means more than 32,000 bytes each
        // on average, against 128 bytes in a block. Writes made by Commit are not in this count.
        EXPECT_LT(writes - writesBefore, 50);
        EXPECT_EQ(writer.GetFramesWritten(), frames);
        ASSERT_TRUE(writer.Commit(error)) << error;
    }
    long long readsBefore = 0;
    long long writesBefore = 0;
    CountSystemCalls(readsBefore, writesBefore);
    CChannels read;
    ASSERT_TRUE(ReadAll(path, block, read, error)) << error;
    CountSystemCalls(reads, writes);
    // The limit also covers what Open reads inside ReadAll and the reads CountSystemCalls itself
    // makes of /proc/self/io.
    EXPECT_LT(reads - readsBefore, 60);
    ASSERT_EQ(read.size(), 2u);
    ASSERT_EQ(read[0].size(), static_cast<std::size_t>(frames));
    EXPECT_EQ(read, stereo);
}

TEST(AudioFilesTest, RefusesWhatItCannotRender)
{
    CScratchFolder folder;
    ASSERT_TRUE(WriteSoundFile(folder.File("three.wav"), MakeSine(3, 100, 44100, 100.0), 44100));
    WriteTextFile(folder.File("text.wav"), "this is not audio, just text long enough to look like a file\n");
    WriteTextFile(folder.File("empty.wav"), "");
    // 7999 and 768001 lie one step outside the two ends of the supported range; the ends
    // themselves are accepted in the next test.
    ASSERT_TRUE(WriteSoundFile(folder.File("slow.wav"), MakeSine(1, 100, 7999, 100.0), 7999));
    ASSERT_TRUE(WriteSoundFile(folder.File("fast.wav"), MakeSine(1, 100, 768001, 100.0), 768001));
    // The largest value of a signed 32-bit int: it still reads as a positive rate, so the range
    // check has to refuse it.
    Tavrel::Tools::Testing::WriteWavWithRate(folder.File("forged.wav"), 2147483647u);
    struct CCase
    {
        std::string path;
        const char* message;
    };
    const CCase cases[] = {
        {folder.File("slow.wav"), "has a sample rate of 7999 Hz; only 8000 to 768000 Hz are supported"},
        {folder.File("fast.wav"), "has a sample rate of 768001 Hz; only 8000 to 768000 Hz are supported"},
        {folder.File("forged.wav"), "has a sample rate of 2147483647 Hz"},
        {folder.File("three.wav"), "has 3 channels; only mono and stereo files are supported"},
        {folder.File("text.wav"), "cannot read"},
        {folder.File("empty.wav"), "cannot read"},
        {folder.File("missing.wav"), "No such file"},
        {folder.GetPath(), "not a regular file"},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.path);
        CAudioFileReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(test.path, error));
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_NE(error.find(test.message), std::string::npos) << error;
        // The message names the file as well as the reason, also where the path is a folder or
        // does not exist.
        EXPECT_NE(error.find(test.path), std::string::npos) << error;
    }
}

TEST(AudioFilesTest, ReadsTheLowestAndTheHighestSupportedRate)
{
    CScratchFolder folder;
    for (int rate : {Tavrel::Tools::kMinSampleRate, Tavrel::Tools::kMaxSampleRate})
    {
        const std::string path = folder.File(std::to_string(rate) + ".wav");
        ASSERT_TRUE(WriteSoundFile(path, MakeSine(1, 100, rate, 100.0), rate));
        CAudioFileReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(path, error)) << error;
        EXPECT_EQ(reader.GetFormat().sampleRate, rate);
    }
}

TEST(AudioFilesTest, WritesFloatWavOnlyOnCommit)
{
    CScratchFolder folder;
    const std::string path = folder.File("out.wav");
    const CChannels mono = MakeSine(1, 5000, 22050, 300.0);
    const std::vector<const float*> pointers = Pointers(mono);

    CAudioFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(path, 22050, 1, error)) << error;
    ASSERT_TRUE(writer.Write(pointers.data(), 2000, error)) << error;
    // Writes append: these 3000 frames follow the first 2000, and the border between the two calls
    // must not show in the file.
    const float* rest[1] = {mono[0].data() + 2000};
    ASSERT_TRUE(writer.Write(rest, 3000, error)) << error;
    // Nothing at the output path until the file is complete.
    EXPECT_FALSE(FileExists(path));
    // The one entry is the temporary file. It lies in the folder of the output, so Commit can put
    // it in place with a rename inside one file system.
    EXPECT_EQ(folder.List().size(), 1u);
    EXPECT_EQ(writer.GetFramesWritten(), 5000);
    ASSERT_TRUE(writer.Commit(error)) << error;

    EXPECT_EQ(folder.List(), std::vector<std::string>{"out.wav"});
    CChannels read;
    int rate = 0;
    int format = 0;
    ASSERT_TRUE(ReadSoundFile(path, read, rate, &format));
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(read, mono);

    // The file gets the permissions of any new file, not the private ones
    // of a temporary file.
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask can only be read by setting it, so it is changed and put back at once. It belongs
    // to the whole process, so no other thread should create files in between. A mask of 022 makes
    // the expected mode 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(AudioFilesTest, AnUncommittedFileLeavesNothingBehind)
{
    CScratchFolder folder;
    const std::string path = folder.File("out.wav");
    const CChannels stereo = MakeSine(2, 100, 44100, 300.0);
    const std::vector<const float*> pointers = Pointers(stereo);
    {
        CAudioFileWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Create(path, 44100, 2, error));
        ASSERT_TRUE(writer.Write(pointers.data(), 100, error));
    }
    // The writer was destroyed at the end of the block without a Commit, and its temporary file
    // has to go with it.
    EXPECT_TRUE(folder.List().empty());
    {
        CAudioFileWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Create(path, 44100, 2, error));
        // Discard ends the writer for good: the later Write and Commit report failure instead of
        // starting again.
        writer.Discard();
        EXPECT_FALSE(writer.Write(pointers.data(), 100, error));
        EXPECT_FALSE(writer.Commit(error));
    }
    EXPECT_TRUE(folder.List().empty());
}

TEST(AudioFilesTest, AnExistingOutputStaysUntilTheNewOneIsComplete)
{
    CScratchFolder folder;
    const std::string path = folder.File("out.wav");
    WriteTextFile(path, "old");
    const CChannels mono = MakeSine(1, 10, 44100, 300.0);
    const std::vector<const float*> pointers = Pointers(mono);
    {
        CAudioFileWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Create(path, 44100, 1, error));
        ASSERT_TRUE(writer.Write(pointers.data(), 10, error));
    }
    // The first writer received all its frames but was never committed, so the old text must still
    // be there. The second writer below does the same work with a Commit, and only then is the
    // file replaced.
    std::ifstream old(path);
    std::string text;
    std::getline(old, text);
    EXPECT_EQ(text, "old");

    CAudioFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(path, 44100, 1, error));
    ASSERT_TRUE(writer.Write(pointers.data(), 10, error));
    ASSERT_TRUE(writer.Commit(error));
    CChannels read;
    int rate = 0;
    ASSERT_TRUE(ReadSoundFile(path, read, rate));
    EXPECT_EQ(read, mono);
}

TEST(AudioFilesTest, OutputsThatCannotBeWrittenFailClearly)
{
    CScratchFolder folder;
    struct CCase
    {
        std::string path;
        const char* message;
    };
    const CCase cases[] = {
        {folder.File("no-such-folder/out.wav"), "No such file"},
        {folder.GetPath() + "/", "not a file name"},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.path);
        CAudioFileWriter writer;
        std::string error;
        EXPECT_FALSE(writer.Create(test.path, 44100, 1, error));
        EXPECT_NE(error.find(test.message), std::string::npos) << error;
    }
    // A folder in the way: the rename fails and the temporary file goes.
    ASSERT_EQ(::mkdir(folder.File("taken").c_str(), 0755), 0);
    {
        CAudioFileWriter writer;
        std::string error;
        // Create succeeds although a folder has that name, because the clash appears only when
        // Commit renames the temporary file onto it.
        ASSERT_TRUE(writer.Create(folder.File("taken"), 44100, 1, error));
        EXPECT_FALSE(writer.Commit(error));
        EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    }
    EXPECT_EQ(folder.List(), std::vector<std::string>{"taken"});
    ::rmdir(folder.File("taken").c_str());
}

// A device or a pipe at the output path is written into, never replaced by
// a file of the same name.
TEST(AudioFilesTest, DevicesAreWrittenIntoAndAFullOneFails)
{
    CScratchFolder folder;
    const std::string null = SafeDevice(folder, Tavrel::Tools::Testing::kDeviceNull);
    const std::string full = SafeDevice(folder, Tavrel::Tools::Testing::kDeviceFull);
    if (null.empty() || full.empty())
        GTEST_SKIP() << "no device this process may safely write into";
    const CChannels stereo = MakeSine(2, 5000, 44100, 300.0);
    const std::vector<const float*> pointers = Pointers(stereo);
    // Listed after the SafeDevice calls, so whatever they may add to the folder counts as present
    // before the writer runs.
    const std::vector<std::string> before = folder.List();

    {
        CAudioFileWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Create(null, 44100, 2, error)) << error;
        // No temporary path: there is no named file beside the device that a rename could put in
        // its place.
        EXPECT_TRUE(writer.GetTemporaryPath().empty());
        ASSERT_TRUE(writer.Write(pointers.data(), 5000, error)) << error;
        EXPECT_TRUE(writer.Commit(error)) << error;
    }
    EXPECT_TRUE(IsCharacterDevice(null));

    // The full device refuses the header already; whichever step fails says
    // why, and nothing is committed.
    {
        CAudioFileWriter writer;
        std::string error;
        bool written = writer.Create(full, 44100, 2, error);
        // The chain stops at the first step that fails, so error still holds that step's message
        // when it is checked.
        written = written && writer.Write(pointers.data(), 5000, error);
        written = written && writer.Commit(error);
        EXPECT_FALSE(written);
        EXPECT_NE(error.find("cannot write \"" + full + "\""), std::string::npos) << error;
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    }
    EXPECT_TRUE(IsCharacterDevice(full));
    EXPECT_EQ(folder.List(), before);
}

TEST(AudioFilesTest, APipeReceivesTheCompleteFile)
{
    CScratchFolder folder;
    const std::string pipe = folder.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    // The reading end, and a writing end of the test's own that keeps the
    // reader from seeing the end before the writer under test is done (or,
    // should it never open the pipe, lets the reader end all the same).
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The order matters: opening a pipe for writing waits until it has a reader, so the reading
    // end comes first, and without blocking, because it would in turn wait for a writer.
    const int keeper = ::open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(keeper, 0);
    // Back to blocking reads. Otherwise an empty pipe would return an error at once, and the drain
    // loop would take it for the end.
    ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
    std::string received;
    // The audio alone is 160,000 bytes, more than a pipe normally holds, so something has to read
    // while the writer writes. The string belongs to this thread until the join.
    std::thread drain([&] {
        char buffer[4096];
        for (;;)
        {
            const ssize_t got = ::read(reader, buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(got));
        }
    });

    const CChannels stereo = MakeSine(2, 20000, 48000, 300.0);
    const std::vector<const float*> pointers = Pointers(stereo);
    std::string error;
    bool written = false;
    {
        CAudioFileWriter writer;
        // The result is kept instead of asserted here: a failed assertion would return from the
        // test with the thread still joinable, and its destructor would then end the whole
        // program.
        written = writer.Create(pipe, 48000, 2, error);
        EXPECT_TRUE(writer.GetTemporaryPath().empty());
        written = written && writer.Write(pointers.data(), 20000, error);
        written = written && writer.Commit(error);
    }
    ::close(keeper);
    // The test's own writing end has to be closed before this join, or the thread would never see
    // the end of the pipe and the join would wait forever.
    drain.join();
    ::close(reader);
    EXPECT_TRUE(written) << error;

    struct stat info;
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(folder.List(), std::vector<std::string>{"pipe"});
    // What came through is the whole WAV file.
    const std::string copy = folder.File("received.wav");
    {
        // The inner block closes the stream, so all bytes are in the file before it is read back.
        std::ofstream file(copy, std::ios::binary);
        file.write(received.data(), static_cast<std::streamsize>(received.size()));
    }
    CChannels read;
    int rate = 0;
    ASSERT_TRUE(ReadSoundFile(copy, read, rate)) << received.size() << " bytes";
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(read, stereo);
    // Staged and copied, it holds no time stamp either.
    const std::size_t peak = PeakChunk(received);
    ASSERT_NE(peak, std::string::npos);
    EXPECT_EQ(Field(received, peak + 12), 0u);
}
