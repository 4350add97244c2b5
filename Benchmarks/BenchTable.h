// The table that scripts/bench prints: one row per measured thing, filled by the benchmarks as
// they run and printed once all have finished, so that every figure (and every ratio) in it comes
// from the same run.
#pragma once
#include <string>

namespace BenchTable
{
// A whole-frame measurement over the frames named ("41-140"): wall time per simulated frame at
// the game's 60 Hz.
void AddFrameRow(const std::string& Name, const std::string& Frames, double SecondsPerFrame,
                 double PeakRssKiB, double KiBPerDoctor);
// What a square metre of floor costs in memory (most of it the navigation grid), and a cell of the
// grid (which reaches a little past the floor).
void AddFloorRow(double BytesPerSquareMetre, double BytesPerGridCell);
// The record alone: its frame beside the reference's frame.
void AddRecordRow(const std::string& Name, double RecordSecondsPerFrame, double ReferenceSecondsPerFrame);
// One of a doctor's objects: its class, and the bytes the allocator gave the object itself (what
// its members hold on the heap is not in it).
void AddObjectRow(const std::string& Name, double Bytes);
// Anything else, as a time per operation.
void AddOperationRow(const std::string& Name, double SecondsPerOperation);
// The process's peak resident set so far, in KiB (0 where the system does not say).
double PeakRssKiB();
} // namespace BenchTable
