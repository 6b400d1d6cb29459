#include "SkinEngine/ui/ScriptGraphics.h"

#include "graphics/CurrentDrawSurface.h"
#include "graphics/DrawSurface.h"

using Tavrel::Graphics::IDrawSurface;

CScriptCanvasGraphics::CScriptCanvasGraphics(Tavrel::Core::ICommand* scriptCommand, bool mouseSensitive,
                                             bool scriptHandlesOpacity)
    : m_scriptHandlesOpacity(scriptHandlesOpacity), m_scriptCommand(scriptCommand), m_mouseSensitive(mouseSensitive)
{
}

void CScriptCanvasGraphics::Draw(IDrawSurface& surface) const
{
    if (m_scriptCommand == nullptr)
        return;
    IDrawSurface* previous = Tavrel::Graphics::SetCurrentDrawSurface(&surface);
    // The script starts with an empty path, whatever the drawing of the
    // widgets left on the surface.
    surface.GetPath().Clear();
    m_scriptCommand->Execute();
    Tavrel::Graphics::SetCurrentDrawSurface(previous);
}

bool CScriptCanvasGraphics::HitTest(const Tavrel::Core::C2DPoint&) const { return m_mouseSensitive; }

bool CScriptCanvasGraphics::SetOpacity(double) { return m_scriptHandlesOpacity; }

void C3DGLScriptObject::Draw()
{
    if (m_scriptCommand != nullptr)
        m_scriptCommand->Execute();
}
