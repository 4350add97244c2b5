#include "Characters/Hitboxes.h"

#include "Collision/PrimitiveComponent.h"

namespace PalecrestContent
{
void StrikeBodiesOnly(UBoxComponent& Hitbox)
{
    Hitbox.SetCollisionResponseToAllChannels(ECR_Ignore);
    Hitbox.SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
}
} // namespace PalecrestContent
