// FBufferArchive: an in-memory archive for writing that owns its own growable byte array. It is
// made in saving mode, not persistent and without a name, and frees its bytes with itself.
#pragma once
#include "Core/CoreTypes.h"

#include <string>
#include <vector>

class FBufferArchive
{
public:
    FBufferArchive() = default;

    bool IsSaving() const { return true; }
    bool IsLoading() const { return false; }
    bool IsPersistent() const { return false; }
    const std::string& GetArchiveName() const { return ArchiveName; }

    const std::vector<uint8>& GetBytes() const { return Bytes; }
    size_t Num() const { return Bytes.size(); }

private:
    std::string ArchiveName;
    std::vector<uint8> Bytes;
};
