// 16-bit PCM WAV files: what the audio capture writes, and what tests read back.
#pragma once
#include "Core/CoreTypes.h"
#include "Serialization/WholeFile.h"

#include <string>
#include <vector>

struct FWaveFileData
{
    int32 SampleRate = 48000;
    int32 NumChannels = 2;
    std::vector<int16> Samples; // interleaved
};

// Writes the file whole; false (with the reason in Error) when it cannot be written.
bool WriteWaveFile(const std::string& Path, const FWaveFileData& Data, std::string* Error = nullptr);

// Reads a 16-bit PCM WAV file; false (with the reason in Error) for a missing, short or other file.
bool ReadWaveFile(const std::string& Path, FWaveFileData& Out, std::string* Error = nullptr);

// Streams samples to a WAV file as they come, fixing the header's sizes on Close; the file appears
// under its name only once it is whole.
class FWaveFileWriter
{
public:
    FWaveFileWriter() = default;
    ~FWaveFileWriter() { Close(); }
    FWaveFileWriter(const FWaveFileWriter&) = delete;
    FWaveFileWriter& operator=(const FWaveFileWriter&) = delete;

    bool Open(const std::string& Path, int32 SampleRate, int32 NumChannels, std::string* Error = nullptr);
    bool IsOpen() const { return File.IsOpen(); }
    void Write(const int16* Samples, size_t Count);
    // Finishes the header; false when the file could not be completed (the reason in Error).
    bool Close(std::string* Error = nullptr);

private:
    FWholeFileWriter File;
    uint64 DataBytes = 0;
    int32 Rate = 0;
    int32 Channels = 0;
    bool bFailed = false;
    std::string Problem;
};
