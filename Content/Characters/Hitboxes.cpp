#include "Characters/Hitboxes.h"

#include "Collision/PrimitiveComponent.h"

namespace PalecrestContent
{
void StrikeBodiesOnly(UBoxComponent& Hitbox)
{
    Hitbox.SetCollisionResponseToAllChannels(ECR_Ignore);
    Hitbox.SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
    // Only its owner asks what it meets, and nothing else can meet it (it ignores every kind of
    // object but pawns, and no pawn asks for overlaps).
    Hitbox.SetQueriedByOwnerOnly(true);
}
} // namespace PalecrestContent
