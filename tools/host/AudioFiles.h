#pragma once

// Audio files for the command-line host, through libsndfile.
//
// The reader takes any format libsndfile reads, as long as it holds one or
// two channels, and hands the samples out block by block as planar floats
// (integer formats scaled to -1..1). The writer produces 32-bit float WAV
// files through a CReplacingFile (foundation/system/ReplacingFile.h): a
// regular file (or a new one) is written into a temporary file beside the
// output and moved into place only when everything was written, so a failed
// or abandoned render never leaves a partial output file behind, and an
// existing file of that name stays untouched until the new one is complete.
// Anything else that exists at the path (a device such as /dev/null, a named
// pipe) is written into, never replaced: a device directly, a pipe (where a
// WAV header cannot be rewritten at the end) from an unnamed staging file
// once the file is complete.

#include "audio/dsp/Filter.h"
#include "foundation/system/ReplacingFile.h"

#include <cstdint>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace Tavrel {
namespace Tools {

// The sample rates the host renders at; a file outside them is refused
// before anything is sized from its rate. The highest is the one the
// effect's buffers are sized for.
const int kMinSampleRate = 8000;
const int kMaxSampleRate = static_cast<int>(Audio::DSP::kMaxSampleRate);

// The path that stands for the standard input (where a file is read) or
// the standard output (where one is written).
const char* const kStandardStream = "-";
// The path as messages name it ("standard input" for "-").
std::string DescribeAudioPath(const std::string& path);
// Whether a file written at the path lands on the standard output: "-", or
// the file the standard output is (so that nothing else may go there).
bool IsStandardOutput(const std::string& path);

// Starts `file` for the output path: the standard output for "-", else the
// path (OpenSeekable for a writer that seeks).
bool OpenOutputFile(System::CReplacingFile& file, const std::string& path, bool seekable, std::string& error);

struct CAudioFormat
{
    int sampleRate = 0;
    int channels = 0;
    // Frames the file announces (0: not known, as for a pipe); the reader
    // may deliver fewer from a truncated file.
    std::int64_t frames = 0;
};

class CAudioFileReader
{
public:
    CAudioFileReader();
    CAudioFileReader(const CAudioFileReader&) = delete;
    CAudioFileReader& operator=(const CAudioFileReader&) = delete;
    ~CAudioFileReader();

    // Opens the file for reading ("-": the standard input, read as it comes,
    // so a pipe works for the formats libsndfile reads in one pass, and its
    // length counts as not known). Fails with a message for a file libsndfile
    // cannot read, for a channel count other than 1 or 2 and for a sample
    // rate outside kMinSampleRate to kMaxSampleRate; the reader is then
    // closed.
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    const CAudioFormat& GetFormat() const { return m_format; }
    const std::string& GetPath() const { return m_path; }

    // Reads up to `frames` frames into one buffer per channel (the format's
    // channel count of them); the file itself is read in large chunks.
    // Returns the frames read: fewer than asked only
    // at the end of the file, 0 there; -1 after a read error (`error` then
    // tells it).
    int Read(float* const* channels, int frames, std::string& error);

private:
    SNDFILE* m_file;
    CAudioFormat m_format;
    std::string m_path;
    // The last chunk read from the file: m_bufferedFrames frames not yet
    // handed out, from frame m_firstBuffered on; m_ended once the file gave
    // less than a whole chunk.
    std::vector<float> m_interleaved;
    int m_bufferedFrames;
    int m_firstBuffered;
    bool m_ended;
};

class CAudioFileWriter
{
public:
    CAudioFileWriter();
    CAudioFileWriter(const CAudioFileWriter&) = delete;
    CAudioFileWriter& operator=(const CAudioFileWriter&) = delete;
    // Discards an uncommitted file.
    ~CAudioFileWriter();

    // Starts a 32-bit float WAV file that will become `path` ("-": the
    // standard output, written directly or, for a pipe, from a staging file
    // once complete): a temporary
    // file in the same folder (so the final rename stays on one file
    // system); for an existing special file, the file itself opened for
    // writing (a named pipe waits here for its reader).
    bool Create(const std::string& path, int sampleRate, int channels, std::string& error);
    // Appends `frames` frames from one buffer per channel. The file takes
    // them in large chunks, so a failure to write may be told by a later
    // call or by Commit.
    bool Write(const float* const* channels, int frames, std::string& error);
    // Finishes the file and moves it to its path (or into the special
    // file). On failure the temporary file is removed and nothing is left at
    // the path that was not there; a special file may have taken part of
    // the data. The file holds no time stamp (its PEAK chunk's is 0), so the
    // same frames always give the same file.
    bool Commit(std::string& error);
    // Removes the temporary file; nothing happens at the output path.
    void Discard();

    std::int64_t GetFramesWritten() const { return m_framesWritten; }
    // Empty while writing into a special file.
    const std::string& GetTemporaryPath() const { return m_output.GetTemporaryPath(); }

private:
    SNDFILE* m_file;
    // The file libsndfile writes: a temporary file, the special file itself
    // (it can seek: a device) or a staging file copied into it (a pipe).
    System::CReplacingFile m_output;
    int m_channels;
    std::int64_t m_framesWritten;
    std::string m_path;
    // Frames handed in and not yet written to the file: m_pendingFrames of
    // them, interleaved.
    std::vector<float> m_interleaved;
    int m_pendingFrames;

    // Writes the pending frames to the file.
    bool WritePending(std::string& error);
};

// The largest absolute difference between two audio files over frames
// [from, to) (to -1: up to the end of the longer file), channel by channel.
// Both must have the same rate and channel count; where one file has ended
// its frames count as silence. Equal samples (also two equal NaNs) differ by
// 0; a NaN against a number differs without bound.
struct CAudioDifference
{
    double largest = 0.0;
    // Where it was found (-1 when nothing differed).
    std::int64_t frame = -1;
    int channel = -1;
    std::int64_t framesA = 0;
    std::int64_t framesB = 0;
};
bool DiffAudioFiles(const std::string& pathA, const std::string& pathB, std::int64_t from, std::int64_t to,
                    CAudioDifference& difference, std::string& error);

} // namespace Tools
} // namespace Tavrel
