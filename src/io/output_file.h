// The one way an output is written, whatever it holds (a PNG picture, JSON, a zip, a page):
// to a temporary file beside the target that is renamed over it once whole, so that a target
// is either as it was or complete. A target that is there but is no regular file, or that is a
// file the run reads, is refused before anything is written.
#pragma once

#include <QImage>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

// The resolution written into every picture: 96 dots per inch, whatever the screen.
constexpr int kViewPictureDotsPerMeter = 3780;

// Files no output may replace: those the run reads. Kept by device and inode, so that a link
// or a hard link to one of them is the file itself.
class ProtectedFiles {
public:
    // Adds the file `file` names, through links; nothing when there is none.
    void Add(const std::filesystem::path& file);
    // Whether `file`, through links, is one of them.
    bool Holds(const std::filesystem::path& file) const;

private:
    std::set<std::pair<dev_t, ino_t>> files_;
};

// Why an output was not written.
struct OutputFailure {
    enum class Kind {
        NotRegularFile, // the target is there but is a FIFO, a folder, a device
        ReadByRun,      // the target is a file the run reads
        Error,          // the writing failed; `reason` says why
    };
    Kind kind = Kind::Error;
    std::string reason;
};

// "FILE is not a regular file", "FILE is a file this run reads", or "cannot write FILE: why",
// with the file as `shown`.
std::string OutputFailureText(const std::string& shown, const OutputFailure& failure);

// Why `target` may not be written, checked before anything is: a FIFO would wait for a reader
// forever, a folder or a device is never meant, and an input is never replaced.
std::optional<OutputFailure> RefusedTarget(const std::filesystem::path& target,
                                           const ProtectedFiles* inputs = nullptr);

// An output being written: a temporary file beside the target, named after it, removed again
// unless committed.
class OutputFile {
public:
    // The target is checked first (RefusedTarget); Failure() tells when it was refused or the
    // temporary file could not be made.
    explicit OutputFile(std::filesystem::path target, const ProtectedFiles* inputs = nullptr);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::optional<OutputFailure>& Failure() const { return failure_; }
    // The temporary file's descriptor, open for writing; -1 after a failure.
    int Descriptor() const { return fd_; }
    // Writes all of `bytes`; false (and Failure() says why) when it could not.
    bool Write(std::string_view bytes);
    // Renames the temporary file over the target; `durable` makes its bytes reach the disk first.
    // Nothing when done, else why not (the temporary file is gone then).
    std::optional<OutputFailure> Commit(bool durable = false);

private:
    std::filesystem::path target_;
    std::string temporary_;
    int fd_ = -1;
    std::optional<OutputFailure> failure_;
};

// Writes `bytes` to `target` as an output. Nothing when written, else why not.
std::optional<OutputFailure> WriteOutput(const std::filesystem::path& target,
                                         std::string_view bytes,
                                         const ProtectedFiles* inputs = nullptr);

// `image` as PNG at 96 dots per inch: lossless, the same bytes for the same pixels, and made
// for speed (rows unfiltered, libdeflate's fastest compression, or none for a picture that is
// noise to it). Empty when it cannot be encoded.
std::string EncodePng(const QImage& image);

// Writes `image` to `target` as PNG (EncodePng). Nothing when written, else why not.
std::optional<OutputFailure> WritePng(const QImage& image, const std::filesystem::path& target,
                                      const ProtectedFiles* inputs = nullptr);
