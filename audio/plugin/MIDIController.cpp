/*
 * Sizes both setting collections once, at construction; a negative count is taken as zero, so -3
 * inputs gives none.
 */
#include "audio/plugin/MIDIController.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

CMIDIController::CMIDIController(int inputsCount, int outputsCount)
    : m_inputSettings(inputsCount > 0 ? inputsCount : 0), m_outputSettings(outputsCount > 0 ? outputsCount : 0)
{
}

CMIDIController::~CMIDIController() = default;

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
