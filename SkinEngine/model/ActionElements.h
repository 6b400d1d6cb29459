#pragma once

// The model elements that make things happen: FUNCTION_INVOKE_ACTION (an
// action that opens a web or mail address), ACTION (a script snippet, or an
// action of a type the application registered), ACTION_TRIGGER (runs an
// action or a snippet whenever an event fires, optionally under a condition
// and optionally posted to the model thread) and TIMER (an event that fires
// periodically on the model's timer provider).

namespace Tavrel {
namespace AppEngine {

class CSkinModelFactory;

// Registers the start handlers of the four elements with the factory's
// reader.
void RegisterActionElementHandlers(CSkinModelFactory& factory);

// Whether an address may be handed to the system's document opener: only
// web ("http:", "https:") and mail ("mailto:") addresses, the scheme in any
// letter case. A text a preset restored could otherwise start any program
// or open any local file.
bool IsOpenableUrl(const char* text);

} // namespace AppEngine
} // namespace Tavrel
