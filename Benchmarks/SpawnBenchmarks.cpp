// Making a doctor with a tuning in force (Content/Tuning/HardHittingDoctors.json): the class's
// creation steps, with every path of its script defaults and its tuning resolved once for the
// class, beside the same object made as creation did before those steps existed, walking every
// path by name on every object. Both make the same object; the ratio of the two is the cost of the
// walks. Objects only (no world): what the tuning changes is their creation, not their spawning.
#include "LevelLoader/LevelFile.h"
#include "Object/PropertyPath.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
// A fixed count, so that instruction counts under callgrind compare per doctor: the tuning's loading
// and the class's one resolution are a small part of the whole.
constexpr int Doctors = 5000;

UClass* DoctorClass()
{
    UClass* Class = FClassRegistry::Find("BP_Doctor");
    if (!Class)
    {
        throw std::runtime_error("BP_Doctor is not registered");
    }
    return Class;
}

FTuning HardHittingDoctors()
{
    const FTuningLoadResult Loaded = LoadTuningFile(PALECREST_CONTENT_DIR "/Tuning/HardHittingDoctors.json");
    if (!Loaded.Tuning)
    {
        throw std::runtime_error(Loaded.Error.ToString());
    }
    return *Loaded.Tuning;
}

// The chain from the root class down, as creation walks it.
std::vector<UClass*> ChainOf(UClass* Class)
{
    std::vector<UClass*> Chain;
    for (UClass* C = Class; C; C = C->GetSuperClass())
    {
        Chain.insert(Chain.begin(), C);
    }
    return Chain;
}

void BM_MakeDoctorWithTuning(benchmark::State& State)
{
    UClass* Class = DoctorClass();
    const FTuning Tuning = HardHittingDoctors();
    ApplyTuning(Tuning);
    for (auto _ : State)
    {
        std::unique_ptr<UObject> Doctor(Class->CreateObject());
        benchmark::DoNotOptimize(Doctor.get());
    }
    ClearTuning(Tuning);
}
BENCHMARK(BM_MakeDoctorWithTuning)->Iterations(Doctors)->Unit(benchmark::kMicrosecond);

// The native object, then each script layer's defaults and construction steps and each layer's
// tuning, every path walked by name on the object.
void BM_MakeDoctorWithTuningWalkedByName(benchmark::State& State)
{
    UClass* Class = DoctorClass();
    const std::vector<UClass*> Chain = ChainOf(Class);
    const FTuning Tuning = HardHittingDoctors();
    std::vector<std::vector<std::pair<std::string, FValue>>> TunedByLayer(Chain.size());
    for (const FTunedValue& V : Tuning.Entries)
    {
        for (size_t I = 0; I < Chain.size(); ++I)
        {
            if (Chain[I] == V.Class)
            {
                TunedByLayer[I].emplace_back(V.Path, V.Value);
            }
        }
    }
    for (auto _ : State)
    {
        std::unique_ptr<UObject> Doctor(Class->GetNativeClass()->CreateObject());
        for (size_t I = 0; I < Chain.size(); ++I)
        {
            if (Chain[I]->IsScriptClass())
            {
                for (const auto& [Path, Value] : Chain[I]->DefaultValues)
                {
                    SetPropertyByPath(Doctor.get(), Path, Value);
                }
                for (const auto& Construct : Chain[I]->Constructors)
                {
                    Construct(Doctor.get());
                }
            }
            for (const auto& [Path, Value] : TunedByLayer[I])
            {
                SetPropertyByPath(Doctor.get(), Path, Value);
            }
        }
        benchmark::DoNotOptimize(Doctor.get());
    }
}
BENCHMARK(BM_MakeDoctorWithTuningWalkedByName)->Iterations(Doctors)->Unit(benchmark::kMicrosecond);
} // namespace
