/*
 * Hooks one listener to the parameters found at construction, keeping their pointers so that
 * destruction can unhook the same ones.
 */
#include "processor/ProgramEdits.h"

#include "processor/ParameterIds.h"

ProgramEdits::ProgramEdits (juce::AudioProcessorValueTreeState& parameters)
{
    namespace ids = ParameterIds;
    for (const auto* id : { ids::peakReduct, ids::gain, ids::compLimit, ids::meter, ids::power })
        if (auto* parameter = parameters.getParameter (id))
        {
            parameter->addListener (this);
            watched.add (parameter);
        }
}

ProgramEdits::~ProgramEdits()
{
    // The pointers are not owned, so the parameters must outlive this object.
    for (auto* parameter : watched)
        parameter->removeListener (this);
}
