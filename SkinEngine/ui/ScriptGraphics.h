#pragma once

// The looks whose picture a script of the skin draws: the canvas of the
// CANVAS element, drawn through the script drawing API, and the 3-D object
// of the GL_OBJECT_3D element, drawn through the script OpenGL binding
// inside its 3-D viewer. Each runs its script command (the skin model owns
// it) whenever it is drawn; once disconnected it forgets the command and
// draws nothing.
//
// The canvas makes the surface it draws on the current drawing surface for
// the length of its script and then puts back whatever was current, so a
// canvas drawn while another one draws leaves the outer one its surface.
//
// A look whose script run was aborted at the script engine's time or memory
// limit (the engine has logged it) runs that script no more, so that every
// later redraw does not stall again; it runs again once its command gets
// another script.
//
// GUI thread only.

#include "SkinEngine/reader/AppScriptEngine.h"
#include "foundation/core/Command.h"
#include "foundation/core/Disconnect.h"
#include "graphics/GraphicsBase.h"
#include "gui/opengl/Objects3D.h"

// Runs a look's script command unless its last run was aborted and its
// script is still the same.
class CLookScriptRunner
{
public:
    void Run(Tavrel::Core::ICommand& command);
    // True while the aborted script is not run.
    bool IsStopped(const Tavrel::Core::ICommand& command) const;

private:
    bool m_stopped = false;
    unsigned m_stoppedScript = 0;
};

class CScriptCanvasGraphics : public Tavrel::Graphics::C2DGraphicsBase, public virtual Tavrel::Core::IDisconnect
{
public:
    // Size 0 x 0. The command is not owned (null: draws nothing). A mouse
    // sensitive canvas takes the mouse everywhere in its area, whatever the
    // script draws; one whose script handles opacity takes the widget's
    // opacity as applied (the script reads it where it wants).
    CScriptCanvasGraphics(Tavrel::Core::ICommand* scriptCommand, bool mouseSensitive, bool scriptHandlesOpacity);

    void Draw(Tavrel::Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Tavrel::Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    // The script may leave any part undrawn.
    bool IsTransparent() const override { return true; }

    void Disconnect() override { m_scriptCommand = nullptr; }
    // True while an aborted script is not run.
    bool IsScriptStopped() const { return m_scriptCommand != nullptr && m_runner.IsStopped(*m_scriptCommand); }

private:
    bool m_scriptHandlesOpacity;
    Tavrel::Core::ICommand* m_scriptCommand;
    bool m_mouseSensitive;
    mutable CLookScriptRunner m_runner;
};

class C3DGLScriptObject : public Tavrel::GUI::OpenGL::C3DObjectBase, public virtual Tavrel::Core::IDisconnect
{
public:
    // The command is not owned (null: draws nothing).
    explicit C3DGLScriptObject(Tavrel::Core::ICommand* scriptCommand) : m_scriptCommand(scriptCommand) {}

    // Runs the script, which issues its OpenGL calls in the viewer's drawing.
    void Draw() override;
    void Disconnect() override { m_scriptCommand = nullptr; }

private:
    Tavrel::Core::ICommand* m_scriptCommand;
    CLookScriptRunner m_runner;
};
