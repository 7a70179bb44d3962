// The OpenGL context that Qt WebEngine shares its pictures through. Qt makes it while the
// application starts when asked to (Qt::AA_ShareOpenGLContexts), which loads the OpenGL driver
// into every start of the program; pages make it instead just before the engine loads.
#pragma once

namespace lookkit {

// Makes the application's global share context, unless there is one already, and sets the
// attribute that tells Qt's OpenGL users it exists. Main thread only. Where the platform has
// no OpenGL (offscreen), the context stays invalid and the engine draws without it.
void EnsureSharedOpenGLContext();

}  // namespace lookkit
