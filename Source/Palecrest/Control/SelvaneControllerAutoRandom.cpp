#include "Palecrest/Control/SelvaneControllerAutoRandom.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(ASelvaneControllerAutoRandom, PalecrestPackage)
{
    C.Property("SecondsBetweenDirectionChange", &ASelvaneControllerAutoRandom::SecondsBetweenDirectionChange,
               EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("SecondsBetweenActionTrigger", &ASelvaneControllerAutoRandom::SecondsBetweenActionTrigger,
               EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("SecondsBetweenReset", &ASelvaneControllerAutoRandom::SecondsBetweenReset,
               EEditAccess::Anywhere, EScriptAccess::ReadWrite);
}

ASelvaneControllerAutoRandom::ASelvaneControllerAutoRandom()
{
    PrimaryActorTick.bCanEverTick = true;
}

int32 ASelvaneControllerAutoRandom::DrawIndex(int32 R, int32 NumOutcomes)
{
    if (NumOutcomes <= 0)
    {
        return 0;
    }
    // For R in 0..32767 and a small N every step is exact in single precision, so the truncation
    // equals floor(N * R / 32768) and stays below N; the clamps keep any other input in range.
    const float Scaled =
        static_cast<float>(FMath::Clamp(R, 0, 32767)) * (1.f / 32768.f) * static_cast<float>(NumOutcomes);
    return FMath::Clamp(FMath::TruncToInt32Saturating(Scaled), 0, NumOutcomes - 1);
}

void ASelvaneControllerAutoRandom::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);

    // Sent on every tick, whatever the mappings make of "I".
    InputKey(FKey("I"), IE_Pressed, 0.f, false);
    InputKey(FKey("I"), IE_Released, 0.f, false);

    DirectionTimer += DeltaSeconds;
    ActionTimer += DeltaSeconds;
    // Each fires at most once per tick; the remainder stays in the timer, so a long frame is
    // made up over the following ones.
    if (DirectionTimer >= SecondsBetweenDirectionChange)
    {
        DirectionTimer -= SecondsBetweenDirectionChange;
        ChangeDirection();
    }
    if (ActionTimer >= SecondsBetweenActionTrigger)
    {
        ActionTimer -= SecondsBetweenActionTrigger;
        TriggerAction();
    }
}

void ASelvaneControllerAutoRandom::ChangeDirection()
{
    if (bDirectionKeyHeld)
    {
        InputKey(DirectionKey, IE_Released, 0.f, false);
        bDirectionKeyHeld = false;
    }
    DirectionKey = FKey(
        MovementKeys[static_cast<size_t>(DrawIndex(FMath::Rand(), static_cast<int32>(MovementKeys.size())))]);
    InputKey(DirectionKey, IE_Pressed, 1.f, false);
    bDirectionKeyHeld = true;
}

void ASelvaneControllerAutoRandom::TriggerAction()
{
    // Action keys are only ever pressed: for the input system each stays down from its first
    // press, and a later press of the same key arrives as another press.
    ActionKey = FKey(
        ActionKeys[static_cast<size_t>(DrawIndex(FMath::Rand(), static_cast<int32>(ActionKeys.size())))]);
    InputKey(ActionKey, IE_Pressed, 1.f, false);
}
