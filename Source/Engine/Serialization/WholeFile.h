// Files written whole or not at all. The bytes go to a temporary file in the same folder, which
// takes the file's name only once every byte is written, flushed and closed; when any step fails
// the name keeps what it held before (or nothing) and the writer says why. A path that is not a
// regular file (a device such as /dev/null, a pipe) cannot be replaced and is written in place.
#pragma once
#include "Core/CoreTypes.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

class FWholeFileWriter
{
public:
    FWholeFileWriter();
    // Drops a file that was never committed.
    ~FWholeFileWriter();
    FWholeFileWriter(const FWholeFileWriter&) = delete;
    FWholeFileWriter& operator=(const FWholeFileWriter&) = delete;

    // Starts the file; false with "PATH: cannot write the file (reason)" in Error.
    bool Open(const std::string& Path, std::string& Error);
    bool IsOpen() const { return File != nullptr; }
    const std::string& GetPath() const { return Path; }

    // Appends bytes. The first failure is kept and reported by Commit; later writes do nothing.
    void Write(const void* Data, size_t Size);
    // Hands what is written so far to the system, so that a long file's progress can be watched
    // (in the temporary file); a failure is kept as for Write.
    void Flush();
    // Overwrites bytes already written, as a header whose sizes are known only at the end.
    void WriteAt(uint64 Offset, const void* Data, size_t Size);
    // The file as a stream, for writers that take one.
    std::ostream& Stream() { return *Out; }
    bool HasFailed() const { return !Failure.empty(); }

    // Flushes and closes the file and gives it its name. False with "PATH: what failed (reason)"
    // when any write, the flush, the close or the rename failed; nothing is then left behind.
    bool Commit(std::string& Error);
    // Drops the file being written, leaving the name as it was.
    void Abandon();

private:
    class FStreamBuffer : public std::streambuf
    {
    public:
        explicit FStreamBuffer(FWholeFileWriter& InOwner) : Owner(InOwner) {}

    protected:
        int_type overflow(int_type C) override;
        std::streamsize xsputn(const char* Data, std::streamsize Size) override;

    private:
        FWholeFileWriter& Owner;
    };

    void Fail(const char* What);

    std::string Path;
    std::string TempPath; // empty when written in place
    std::FILE* File = nullptr;
    std::string Failure; // "what failed (reason)"
    FStreamBuffer Buffer;
    std::unique_ptr<std::ostream> Out;
};

// Writes Bytes to Path whole or not at all; false with the path and the reason in Error.
bool WriteWholeFile(const std::string& Path, const void* Bytes, size_t Size, std::string& Error);
