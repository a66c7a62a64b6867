#pragma once

// A factory program: normalised values of peak_reduct, gain, comp_limit, meter
// and power. Mix, bypass and the processing mode are not part of a program.
struct FactoryProgram
{
    const char* name;
    double peakReduct, gain, compLimit, meter, power;
};

inline constexpr int factoryProgramCount = 29;
extern const FactoryProgram factoryPrograms[factoryProgramCount];
