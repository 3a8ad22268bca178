#pragma once
// The device's state values of each control process, by model, and the process states they stand for.

#include "devices/ryndo/common/RyndoControlElement.h"

namespace ovd::RyndoStates {

using namespace ProcessState;

// Battery test: Gelvo, Hesta and Kemba alike.
inline constexpr TRyndoStateCode kBatteryTest[] = {
    {95, Disabled}, {96, Inactive}, {97, Active}, {98, Failed}, {99, Locked}};
inline constexpr TRyndoStateCode kJarolBatteryTest[] = {
    {0, Disabled}, {1, Inactive}, {2, Active}, {3, Failed}, {4, Locked}};

inline constexpr TRyndoStateCode kGelvoFastCharge[] = {
    {105, Disabled}, {106, Inactive}, {107, Active}, {108, Pending}, {109, Suspended}};
// Hesta and Kemba: 1 is Active and 2 Inactive, the reverse of the Jarol.
inline constexpr TRyndoStateCode kHestaFastCharge[] = {
    {0, Disabled}, {2, Inactive}, {1, Active}, {3, Pending}, {4, Suspended}};
inline constexpr TRyndoStateCode kJarolFastCharge[] = {
    {0, Disabled}, {1, Inactive}, {2, Active}, {3, Pending}, {4, Suspended}};

inline constexpr TRyndoStateCode kGelvoEqualise[] = {{100, Disabled}, {101, Inactive}, {102, Active}};
inline constexpr TRyndoStateCode kHestaEqualise[] = {{0, Disabled}, {2, Inactive}, {1, Active}, {3, Pending}};
inline constexpr TRyndoStateCode kJarolEqualise[] = {{0, Disabled}, {1, Inactive}, {2, Active}};

inline constexpr TRyndoStateCode kGelvoLvd[] = {
    {120, Idle}, {121, Connected}, {122, Disconnected}, {123, Failed}, {124, Manual}};
inline constexpr TRyndoStateCode kHestaLvd[] = {
    {70, Idle}, {71, Connected}, {72, Disconnected}, {73, Failed}, {74, Manual}};
inline constexpr TRyndoStateCode kJarolLvd[] = {
    {0, Idle}, {1, Connected}, {2, Disconnected}, {3, Failed}, {4, Manual}};

inline constexpr TRyndoStateCode kGelvoTC[] = {{90, Disabled}, {91, Inactive}, {92, Active}};
// Hesta and Kemba.
inline constexpr TRyndoStateCode kHestaTC[] = {{80, Disabled}, {81, Inactive}, {82, Active}};
inline constexpr TRyndoStateCode kJarolTC[] = {{0, Disabled}, {1, Inactive}, {2, Active}};

// Gelvo, Hesta and Kemba.
inline constexpr TRyndoStateCode kBCL[] = {{110, Disabled}, {111, Inactive}, {113, Inactive}, {112, Active},
                                           {114, LostControl}, {115, DeadBand}};
inline constexpr TRyndoStateCode kJarolBCL[] = {{0, Disabled}, {1, Inactive}, {3, Inactive}, {2, Active},
                                                {4, LostControl}, {5, DeadBand}};

// Gelvo, Hesta and Kemba: 115 here is Disabled, where the current limit's 115 is DeadBand.
inline constexpr TRyndoStateCode kAVC[] = {
    {115, Disabled}, {116, Inactive}, {117, Active}, {118, LostControl}, {119, DeadBand}};
inline constexpr TRyndoStateCode kJarolAVC[] = {
    {0, Disabled}, {1, Inactive}, {2, Active}, {3, LostControl}, {4, DeadBand}};

}  // namespace ovd::RyndoStates
