/*
 * Runs the scripts that draw a canvas or a 3-D object, and holds back one whose last run was
 * aborted. Both looks pass their command to a runner, which remembers the script change count of
 * the last script command it executed and compares it on the next draw.
 */
#include "SkinEngine/ui/ScriptGraphics.h"

#include "graphics/CurrentDrawSurface.h"
#include "graphics/DrawSurface.h"

using Tavrel::Graphics::IDrawSurface;

bool CLookScriptRunner::IsStopped(const Tavrel::Core::ICommand& command) const
{
    if (!m_stopped)
        return false;
    // A command that is no script command has no change count to compare, so it is never held
    // back.
    const auto* script = dynamic_cast<const Tavrel::AppEngine::IScriptCommand*>(&command);
    return script != nullptr && script->GetScriptChanges() == m_stoppedScript;
}

void CLookScriptRunner::Run(Tavrel::Core::ICommand& command)
{
    if (IsStopped(command))
        return;
    // Cleared before the run, so that a command without the script interface leaves no old stop
    // behind.
    m_stopped = false;
    command.Execute();
    if (const auto* script = dynamic_cast<const Tavrel::AppEngine::IScriptCommand*>(&command))
    {
        m_stopped = script->WasAborted();
        m_stoppedScript = script->GetScriptChanges();
    }
}

CScriptCanvasGraphics::CScriptCanvasGraphics(Tavrel::Core::ICommand* scriptCommand, bool mouseSensitive,
                                             bool scriptHandlesOpacity)
    : m_scriptHandlesOpacity(scriptHandlesOpacity), m_scriptCommand(scriptCommand), m_mouseSensitive(mouseSensitive)
{
}

void CScriptCanvasGraphics::Draw(IDrawSurface& surface) const
{
    // Tested before the surface is switched, so a held-back script leaves the current surface and
    // its path untouched.
    if (m_scriptCommand == nullptr || m_runner.IsStopped(*m_scriptCommand))
        return;
    IDrawSurface* previous = Tavrel::Graphics::SetCurrentDrawSurface(&surface);
    // The script starts with an empty path, whatever the drawing of the
    // widgets left on the surface.
    surface.GetPath().Clear();
    m_runner.Run(*m_scriptCommand);
    Tavrel::Graphics::SetCurrentDrawSurface(previous);
}

bool CScriptCanvasGraphics::HitTest(const Tavrel::Core::C2DPoint&) const { return m_mouseSensitive; }

bool CScriptCanvasGraphics::SetOpacity(double) { return m_scriptHandlesOpacity; }

void C3DGLScriptObject::Draw()
{
    if (m_scriptCommand != nullptr)
        m_runner.Run(*m_scriptCommand);
}
