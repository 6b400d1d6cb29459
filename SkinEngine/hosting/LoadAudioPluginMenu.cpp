#include "SkinEngine/hosting/LoadAudioPluginAction.h"

namespace Tavrel {
namespace Audio {
namespace PluginHost {

void CLoadAudioPluginAction::Execute() {}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
