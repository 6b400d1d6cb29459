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
// GUI thread only.

#include "foundation/core/Command.h"
#include "foundation/core/Disconnect.h"
#include "graphics/GraphicsBase.h"
#include "gui/opengl/Objects3D.h"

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

private:
    bool m_scriptHandlesOpacity;
    Tavrel::Core::ICommand* m_scriptCommand;
    bool m_mouseSensitive;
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
};
