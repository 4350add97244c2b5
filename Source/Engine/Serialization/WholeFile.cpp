/*
 * Writes a file through a temporary sibling that is renamed over the target at the end. Open picks
 * the target and creates the temporary, Write, WriteAt and the stream add bytes, and Commit closes
 * and renames. Errors in between are not returned: the first is held in Failure, turns later
 * writes into no-ops and comes out of Commit. An empty TempPath marks a target written in place,
 * which is neither renamed nor removed. Abandon drops whatever is still pending and runs from
 * Open, a failed Commit and the destructor.
 */
#include "Serialization/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace
{
std::string Reason(int Errno)
{
    return std::string(" (") + std::strerror(Errno) + ")";
}

// The file a path finally names: a link is followed, so that the link stays and its target is
// replaced.
fs::path FinalTarget(const std::string& Path)
{
    std::error_code Ec;
    if (fs::is_symlink(fs::symlink_status(Path, Ec)))
    {
        // Resolves the whole chain of links, not just the first; on an error the path is used as
        // given.
        const fs::path Resolved = fs::weakly_canonical(Path, Ec);
        if (!Ec)
        {
            return Resolved;
        }
    }
    return Path;
}

// A fresh name beside the target, not shown by a plain listing.
std::string TemporaryName(const fs::path& Target, std::mt19937_64& Random)
{
    char Suffix[24];
    std::snprintf(Suffix, sizeof(Suffix), ".%016llx", static_cast<unsigned long long>(Random()));
    // The same folder keeps the rename within one file system. For "Saves/a.json" the result looks
    // like "Saves/.a.json.0123456789abcdef.part".
    const fs::path Folder = Target.has_parent_path() ? Target.parent_path() : fs::path(".");
    return (Folder / ("." + Target.filename().string() + Suffix + ".part")).string();
}
} // namespace

// No put area is ever set, so each single character put on the stream lands here. An eof argument
// carries no character and is answered with success.
std::streambuf::int_type FWholeFileWriter::FStreamBuffer::overflow(int_type C)
{
    if (traits_type::eq_int_type(C, traits_type::eof()))
    {
        return traits_type::not_eof(C);
    }
    const char Byte = traits_type::to_char_type(C);
    Owner.Write(&Byte, 1);
    return Owner.HasFailed() ? traits_type::eof() : C;
}

std::streamsize FWholeFileWriter::FStreamBuffer::xsputn(const char* Data, std::streamsize Size)
{
    Owner.Write(Data, static_cast<size_t>(Size));
    return Owner.HasFailed() ? 0 : Size;
}

// Buffer is declared before Out, so it exists when the stream takes its address and outlives the
// stream on destruction.
FWholeFileWriter::FWholeFileWriter() : Buffer(*this), Out(std::make_unique<std::ostream>(&Buffer)) {}

FWholeFileWriter::~FWholeFileWriter()
{
    Abandon();
}

bool FWholeFileWriter::Open(const std::string& InPath, std::string& Error)
{
    Abandon();
    Path = InPath;
    Failure.clear();
    // A failure in an earlier file left badbit set, which would make the reused stream refuse all
    // output.
    Out->clear();
    const fs::path Target = FinalTarget(Path);
    std::error_code Ec;
    const fs::file_status Status = fs::status(Target, Ec);
    if (fs::exists(Status) && !fs::is_regular_file(Status))
    {
        if (fs::is_directory(Status))
        {
            Error = Path + ": cannot write the file (it is a directory)";
            return false;
        }
        File = std::fopen(Target.c_str(), "wb");
        if (!File)
        {
            Error = Path + ": cannot write the file" + Reason(errno);
            return false;
        }
        return true;
    }
    std::random_device Seed;
    std::mt19937_64 Random((static_cast<uint64>(Seed()) << 32) ^ Seed());
    int LastErrno = 0;
    for (int Attempt = 0; Attempt < 8 && !File; ++Attempt)
    {
        TempPath = TemporaryName(Target, Random);
        // The "x" mode fails with EEXIST rather than open an existing file; only that error is
        // worth another name, up to eight tries.
        File = std::fopen(TempPath.c_str(), "wbx");
        // Saved at once, since later calls may change errno before the message is built.
        LastErrno = errno;
        if (!File && LastErrno != EEXIST)
        {
            break;
        }
    }
    if (!File)
    {
        TempPath.clear();
        Error = Path + ": cannot write the file" + Reason(LastErrno);
        return false;
    }
    // A file replaced keeps who may read it.
    if (fs::is_regular_file(Status))
    {
        // The rename brings the temporary's own permissions with it, so the old file's are copied
        // on beforehand.
        fs::permissions(TempPath, Status.permissions(), Ec);
    }
    return true;
}

void FWholeFileWriter::Fail(const char* What)
{
    if (Failure.empty())
    {
        Failure = std::string(What) + Reason(errno);
        // Code that holds only the stream learns of the failure through this bit.
        Out->setstate(std::ios::badbit);
    }
}

void FWholeFileWriter::Write(const void* Data, size_t Size)
{
    if (!File || HasFailed() || Size == 0)
    {
        return;
    }
    // Cleared so that a failure that sets no errno is not reported with a stale reason.
    errno = 0;
    if (std::fwrite(Data, 1, Size, File) != Size)
    {
        Fail("writing the file failed");
    }
}

void FWholeFileWriter::Flush()
{
    if (!File || HasFailed())
    {
        return;
    }
    errno = 0;
    if (std::fflush(File) != 0)
    {
        Fail("writing the file failed");
    }
}

void FWholeFileWriter::WriteAt(uint64 Offset, const void* Data, size_t Size)
{
    if (!File || HasFailed())
    {
        return;
    }
    errno = 0;
    if (std::fseek(File, static_cast<long>(Offset), SEEK_SET) != 0)
    {
        Fail("writing the file failed");
        return;
    }
    Write(Data, Size);
    // Back to the end, so that the next Write appends instead of overwriting what follows the
    // patched bytes.
    if (!HasFailed() && std::fseek(File, 0, SEEK_END) != 0)
    {
        Fail("writing the file failed");
    }
}

bool FWholeFileWriter::Commit(std::string& Error)
{
    if (!File)
    {
        Error = Path + ": the file was not opened";
        return false;
    }
    errno = 0;
    if (!HasFailed() && std::fflush(File) != 0)
    {
        Fail("writing the file failed");
    }
    errno = 0;
    // Closed even after a failure, so the handle is always released; buffered bytes can still fail
    // to reach the file here, hence the check before the rename.
    const bool bClosed = std::fclose(File) == 0;
    File = nullptr;
    if (!bClosed)
    {
        Fail("closing the file failed");
    }
    if (!HasFailed() && !TempPath.empty())
    {
        errno = 0;
        if (std::rename(TempPath.c_str(), FinalTarget(Path).c_str()) != 0)
        {
            Fail("cannot give the file its name");
        }
        else
        {
            // The temporary name no longer exists, so Abandon must not try to remove it.
            TempPath.clear();
        }
    }
    if (HasFailed())
    {
        Error = Path + ": " + Failure;
        // File is already null here, so this only removes the temporary. Failure stays set until
        // the next Open.
        Abandon();
        return false;
    }
    return true;
}

void FWholeFileWriter::Abandon()
{
    if (File)
    {
        std::fclose(File);
        File = nullptr;
    }
    if (!TempPath.empty())
    {
        std::remove(TempPath.c_str());
        TempPath.clear();
    }
}

bool WriteWholeFile(const std::string& Path, const void* Bytes, size_t Size, std::string& Error)
{
    FWholeFileWriter Writer;
    if (!Writer.Open(Path, Error))
    {
        return false;
    }
    Writer.Write(Bytes, Size);
    // If a write failed, Commit reports it, so Write needs no check of its own.
    return Writer.Commit(Error);
}
