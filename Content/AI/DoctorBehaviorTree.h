// The doctor's behaviour tree and blackboard, built on first request and shared by every doctor.
// While the shared record lets a doctor be aggressive it walks up to the player, attacks and waits
// for the attack to recover; otherwise it walks to its waiting place around the player and waits
// there. The record is fed and read by the services on the root.
#pragma once

class UBehaviorTree;

namespace DoctorAI
{
// Blackboard keys.
inline constexpr const char* PlayerKey = "Player";                   // object: player 0's pawn
inline constexpr const char* IsAggressiveKey = "IsAggressive";       // bool
inline constexpr const char* PassiveLocationKey = "PassiveLocation"; // vector

// How close a doctor walks up to the player before it attacks.
inline constexpr float AttackReach = 120.f;
// How long it waits after an attack: the attack's full recovery and a short breath.
inline constexpr float AttackRecoveryWait = 0.8f;
inline constexpr float PassiveAcceptance = 40.f;
inline constexpr float PassiveWait = 0.5f;

UBehaviorTree* GetDoctorBehaviorTree();
} // namespace DoctorAI
