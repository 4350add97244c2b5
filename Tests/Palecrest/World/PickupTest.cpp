/*
 * Spawns pickups in the fixture's world and checks collection, script overrides of the collection
 * event, component setup and the fall of the mesh. One helper registers two script subclasses of
 * APickup, and the handler bound to OnPickedUp decides whether the native default runs when a test
 * calls it. Only the falling test begins play and steps frames; the others work on freshly spawned
 * actors.
 */
#include "Object/ScriptClass.h"
#include "Palecrest/World/LightPickup.h"
#include "Support/WorldFixture.h"

namespace
{
// A script pickup whose collection handler either replaces the default or calls it.
UClass* ScriptPickupClass(bool bCallParent)
{
    // Both classes are function-local statics, so the first call registers both whatever its
    // argument, and later calls return the same classes without registering the names again.
    static UClass* Replacing =
        FScriptClassBuilder("BP_PickupKeepsActive", APickup::StaticClass())
            .On("OnPickedUp", [](UObject*, const FEventArgs&, const std::function<void()>&) {})
            .Register();
    static UClass* Extending =
        FScriptClassBuilder("BP_PickupCallsParent", APickup::StaticClass())
            .On("OnPickedUp",
                [](UObject*, const FEventArgs&, const std::function<void()>& CallParent) { CallParent(); })
            .Register();
    return bCallParent ? Extending : Replacing;
}
} // namespace

class PickupTest : public WorldFixture
{
};

TEST_F(PickupTest, PickedUpSwitchesOffAndScriptsCanSwitchBackOn)
{
    for (UClass* Class : {APickup::StaticClass(), ALightPickup::StaticClass()})
    {
        SCOPED_TRACE(Class->GetName());
        APickup* Pickup = Spawn<APickup>(Class, FVector(0.f, 0.f, 100.f));
        ASSERT_NE(Pickup, nullptr);
        EXPECT_TRUE(Pickup->bIsActive);

        Pickup->OnPickedUp();
        // Collecting twice is not filtered: the flag simply stays false, while the event is
        // counted both times.
        Pickup->OnPickedUp();
        EXPECT_FALSE(Pickup->bIsActive);
        EXPECT_EQ(CountEvents("OnPickedUp", Pickup), 2);
        // Nothing native hides or removes a collected pickup.
        EXPECT_TRUE(IsValid(Pickup));
        EXPECT_TRUE(IsValid(Pickup->PickupMesh));

        // An empty string means the write was accepted. Writing as a script applies the property's
        // access rule, which a plain assignment to the field would bypass.
        EXPECT_EQ(Pickup->SetPropertyValue("bIsActive", true, EPropertyWriter::Script), "");
        EXPECT_TRUE(Pickup->bIsActive);
    }
}

TEST_F(PickupTest, ScriptOverrideReplacesTheDefaultUnlessItCallsTheParent)
{
    APickup* Keeps = Spawn<APickup>(ScriptPickupClass(false));
    APickup* Calls = Spawn<APickup>(ScriptPickupClass(true));
    Keeps->OnPickedUp();
    Calls->OnPickedUp();
    EXPECT_TRUE(Keeps->bIsActive);
    EXPECT_FALSE(Calls->bIsActive);
}

TEST_F(PickupTest, ComponentsAreNamedAndTheSphereIsTheRoot)
{
    APickup* Pickup = Spawn<APickup>();
    EXPECT_EQ(Pickup->GetRootComponent(), Pickup->BaseCollisionComponent);
    EXPECT_EQ(Pickup->FindSubobject("BaseSphereComponent"), Pickup->BaseCollisionComponent);
    EXPECT_EQ(Pickup->FindSubobject("PickupMesh"), Pickup->PickupMesh);
    EXPECT_EQ(Pickup->PickupMesh->GetAttachParent(), Pickup->BaseCollisionComponent);
    EXPECT_TRUE(Pickup->PickupMesh->IsSimulatingPhysics());
    EXPECT_FALSE(Pickup->BaseCollisionComponent->IsSimulatingPhysics());

    const FProperty* Mesh = APickup::StaticClass()->FindProperty("PickupMesh");
    ASSERT_NE(Mesh, nullptr);
    EXPECT_FALSE(Mesh->IsScriptWritable());
    EXPECT_TRUE(APickup::StaticClass()->FindProperty("bIsActive")->IsScriptWritable());
}

TEST_F(PickupTest, MeshFallsFromWhereThePickupWasPlacedWhileTheSphereStays)
{
    const FVector Placed(250.f, -40.f, 300.f);
    APickup* Pickup = Spawn<APickup>(nullptr, Placed);
    // The body starts at the pickup, not at the world origin.
    EXPECT_TRUE(Pickup->PickupMesh->GetComponentLocation().Equals(Placed));
    BeginPlay();
    StepFrames(1);
    EXPECT_LT(Pickup->PickupMesh->GetComponentLocation().Z, Placed.Z);
    // From a height of 300 the mesh must still be above 295 after one frame, which tells the start
    // of a fall from a jump to somewhere else.
    EXPECT_GT(Pickup->PickupMesh->GetComponentLocation().Z, Placed.Z - 5.f);

    // Long enough for the mesh to land and settle, so the checks below see its resting place.
    StepSeconds(3.0);
    const FVector Mesh = Pickup->PickupMesh->GetComponentLocation();
    EXPECT_NEAR(Mesh.X, Placed.X, 1e-3f);
    EXPECT_NEAR(Mesh.Y, Placed.Y, 1e-3f);
    // Resting on the floor (top at Z = 0) on its own radius.
    EXPECT_NEAR(Mesh.Z, Pickup->PickupMesh->PhysicsRadius, 1.f);
    // The mesh is attached to the sphere but simulates on its own, so its fall must not drag the
    // root, and with it the actor, along.
    EXPECT_TRUE(Pickup->BaseCollisionComponent->GetComponentLocation().Equals(Placed));
    EXPECT_TRUE(Pickup->GetActorLocation().Equals(Placed));
}
