/*
 * Fills FGl's table of pointers through SDL, stopping at the first function the driver does not
 * give.
 */
#include "Window/Render/GlFunctions.h"

#include <SDL.h>

bool FGl::Load(std::string& Error)
{
// For Clear this asks for "glClear" and stores the answer in the member Clear. The expansion
// returns from the function around it, so it belongs only inside Load.
#define PALECREST_GL_LOAD(Type, Name)                                                                        \
    Name = reinterpret_cast<Type>(SDL_GL_GetProcAddress("gl" #Name));                                        \
    if (!Name)                                                                                               \
    {                                                                                                        \
        Error = "the OpenGL driver has no gl" #Name;                                                         \
        return false;                                                                                        \
    }
    PALECREST_GL_FUNCTIONS(PALECREST_GL_LOAD)
#undef PALECREST_GL_LOAD
    return true;
}
