// How the fighters' attack boxes meet the world: a strike lands on a body, never on another
// attack box, a pickup or a floating text.
#pragma once

class UBoxComponent;

namespace PalecrestContent
{
// The box overlaps pawns' bodies (capsules) only; the bodies answer it on their own terms (the
// player's light form and a corpse let it pass).
void StrikeBodiesOnly(UBoxComponent& Hitbox);
} // namespace PalecrestContent
