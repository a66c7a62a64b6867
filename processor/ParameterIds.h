#pragma once

// Host parameter identifiers, in the host's parameter order.
namespace ParameterIds
{
inline constexpr const char* peakReduct = "peak_reduct";
inline constexpr const char* gain = "gain";
inline constexpr const char* compLimit = "comp_limit";
inline constexpr const char* meter = "meter";
inline constexpr const char* power = "power";
inline constexpr const char* masterBypass = "master_bypass";
inline constexpr const char* latencyMode = "latency_mode";
inline constexpr const char* mix = "mix";

// Every ParameterID carries this version hint.
inline constexpr int versionHint = 1;
} // namespace ParameterIds
