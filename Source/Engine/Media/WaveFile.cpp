/*
 * Turns 16-bit samples into RIFF WAVE bytes and back. The writer's Open puts down a header with
 * zero sizes, Write appends samples and counts their bytes, and Close overwrites the header with
 * the final count before it commits the file. WriteWaveFile runs those three calls in that order,
 * while ReadWaveFile loads a whole file into memory and walks its chunks until it meets the
 * samples. Both directions go through the same little-endian helpers, so the host's byte order
 * does not matter.
 */
#include "Media/WaveFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
constexpr uint32 HeaderBytes = 44;

// Low byte first: 44100 is 0xAC44 and becomes 44 AC 00 00.
void PutU32(unsigned char* P, uint32 V)
{
    for (int I = 0; I < 4; ++I)
    {
        P[I] = static_cast<unsigned char>(V >> (8 * I));
    }
}
void PutU16(unsigned char* P, uint16 V)
{
    P[0] = static_cast<unsigned char>(V);
    P[1] = static_cast<unsigned char>(V >> 8);
}
uint32 GetU32(const unsigned char* P)
{
    // Each byte is widened before its shift, since a promoted signed int could not hold a top byte
    // of 0x80 or more shifted by 24.
    return uint32(P[0]) | uint32(P[1]) << 8 | uint32(P[2]) << 16 | uint32(P[3]) << 24;
}
uint16 GetU16(const unsigned char* P)
{
    return static_cast<uint16>(P[0] | P[1] << 8);
}

// The canonical 44-byte header of a 16-bit PCM file with DataBytes of samples.
void MakeHeader(unsigned char (&H)[HeaderBytes], int32 SampleRate, int32 NumChannels, uint32 DataBytes)
{
    const uint16 Channels = static_cast<uint16>(NumChannels);
    const uint32 Rate = static_cast<uint32>(SampleRate);
    std::memcpy(H, "RIFF", 4);
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 bytes of header, then the
    // samples.
    PutU32(H + 4, 36 + DataBytes);
    std::memcpy(H + 8, "WAVEfmt ", 8);
    PutU32(H + 16, 16);
    PutU16(H + 20, 1); // PCM
    PutU16(H + 22, Channels);
    PutU32(H + 24, Rate);
    // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 2 = 192000.
    PutU32(H + 28, Rate * Channels * 2);
    PutU16(H + 32, static_cast<uint16>(Channels * 2));
    PutU16(H + 34, 16);
    std::memcpy(H + 36, "data", 4);
    PutU32(H + 40, DataBytes);
}

// Returns false in every case, so a caller can report and leave in one statement; a null Error
// just drops the message.
bool Fail(std::string* Error, const std::string& Message)
{
    if (Error)
    {
        *Error = Message;
    }
    return false;
}
} // namespace

bool FWaveFileWriter::Open(const std::string& Path, int32 SampleRate, int32 NumChannels, std::string* Error)
{
    // A file still open from an earlier Open is finished first, before the failure state is
    // cleared for the new one.
    Close();
    bFailed = false;
    Problem.clear();
    if (SampleRate <= 0 || NumChannels <= 0 || NumChannels > 8)
    {
        return Fail(Error, Path + ": a WAV file needs a positive sample rate and 1 to 8 channels");
    }
    std::string Why;
    if (!File.Open(Path, Why))
    {
        bFailed = true;
        return Fail(Error, Why);
    }
    unsigned char H[HeaderBytes];
    MakeHeader(H, SampleRate, NumChannels, 0);
    File.Write(H, HeaderBytes);
    DataBytes = 0;
    Rate = SampleRate;
    Channels = NumChannels;
    return true;
}

// Count is in single int16 values over all channels, not in frames.
void FWaveFileWriter::Write(const int16* Samples, size_t Count)
{
    if (!File.IsOpen() || Count == 0)
    {
        return;
    }
    std::vector<unsigned char> Bytes(Count * 2);
    for (size_t I = 0; I < Count; ++I)
    {
        PutU16(&Bytes[I * 2], static_cast<uint16>(Samples[I]));
    }
    File.Write(Bytes.data(), Bytes.size());
    // Kept in 64 bits, so that going past the 32-bit size field shows up in Close instead of
    // wrapping.
    DataBytes += Bytes.size();
}

bool FWaveFileWriter::Close(std::string* Error)
{
    if (!File.IsOpen())
    {
        return bFailed ? Fail(Error, Problem) : true;
    }
    // A RIFF file cannot describe more than 4 GiB of samples.
    if (DataBytes > 0xFFFFFFFFull - 36)
    {
        File.Abandon();
        bFailed = true;
        Problem = File.GetPath() + ": more than 4 GiB of samples, which a WAV file cannot hold";
        return Fail(Error, Problem);
    }
    unsigned char H[HeaderBytes];
    // The cast loses nothing: the check above leaves room for the 36 added to the RIFF size as
    // well.
    MakeHeader(H, Rate, Channels, static_cast<uint32>(DataBytes));
    File.WriteAt(0, H, HeaderBytes);
    if (!File.Commit(Problem))
    {
        bFailed = true;
        return Fail(Error, Problem);
    }
    return true;
}

bool WriteWaveFile(const std::string& Path, const FWaveFileData& Data, std::string* Error)
{
    FWaveFileWriter W;
    if (!W.Open(Path, Data.SampleRate, Data.NumChannels, Error))
    {
        return false;
    }
    W.Write(Data.Samples.data(), Data.Samples.size());
    // Write returns nothing, so success is known only from Close.
    return W.Close(Error);
}

// Out's rate and channel count are set as soon as the format is read, so they may have changed
// even when this returns false.
bool ReadWaveFile(const std::string& Path, FWaveFileData& Out, std::string* Error)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
    {
        return Fail(Error, Path + ": cannot read");
    }
    const std::vector<unsigned char> B((std::istreambuf_iterator<char>(In)),
                                       std::istreambuf_iterator<char>());
    if (B.size() < 12 || std::memcmp(B.data(), "RIFF", 4) != 0 || std::memcmp(B.data() + 8, "WAVE", 4) != 0)
    {
        return Fail(Error, Path + ": not a RIFF WAVE file");
    }
    bool bHaveFormat = false;
    for (size_t At = 12; At + 8 <= B.size();)
    {
        const uint32 Size = GetU32(&B[At + 4]);
        const size_t Body = At + 8;
        // Subtracting cannot underflow, as the loop condition keeps Body within the file, whereas
        // adding Size to Body could overflow a 32-bit size_t.
        if (Size > B.size() - Body)
        {
            return Fail(Error, Path + ": a chunk runs past the end of the file");
        }
        if (std::memcmp(&B[At], "fmt ", 4) == 0 && Size >= 16)
        {
            if (GetU16(&B[Body]) != 1 || GetU16(&B[Body + 14]) != 16)
            {
                return Fail(Error, Path + ": only 16-bit PCM is read");
            }
            Out.NumChannels = GetU16(&B[Body + 2]);
            Out.SampleRate = static_cast<int32>(GetU32(&B[Body + 4]));
            bHaveFormat = Out.NumChannels > 0;
        }
        else if (std::memcmp(&B[At], "data", 4) == 0)
        {
            if (!bHaveFormat)
            {
                return Fail(Error, Path + ": samples before the format");
            }
            // An odd last byte is dropped: a Size of 5 gives 2 samples.
            Out.Samples.resize(Size / 2);
            for (size_t I = 0; I < Out.Samples.size(); ++I)
            {
                Out.Samples[I] = static_cast<int16>(GetU16(&B[Body + I * 2]));
            }
            return true;
        }
        // Chunks start on even offsets, so an odd Size is followed by a pad byte: from 12, a Size
        // of 5 leads to 20 + 5 + 1 = 26.
        At = Body + Size + (Size & 1);
    }
    return Fail(Error, Path + ": no samples");
}
