// The window's renderer on OpenGL 3.3 core: flat 2D shapes in screen pixels (the top-down view,
// the menus) and a lit 3D world seen from a camera (one sun, an ambient sky term, a grid on the
// floors, blob shadows, distance fog). Callers hand it plain vertex batches; it knows nothing of
// the game.
#pragma once
#include "Window/Render/GlFunctions.h"
#include "Window/Render/WorldBatch.h"

#include <cstdint>
#include <string>
#include <vector>

struct FVertex2
{
    float X = 0.f, Y = 0.f;
    uint8_t R = 0, G = 0, B = 0, A = 255;
};

class FGlRenderer
{
public:
    FGlRenderer() = default;
    ~FGlRenderer();
    FGlRenderer(const FGlRenderer&) = delete;
    FGlRenderer& operator=(const FGlRenderer&) = delete;

    // Needs the GL context current; false with Error when the driver lacks what it needs.
    bool Init(std::string& Error);
    // A new picture of Width x Height pixels.
    void BeginFrame(int Width, int Height);

    void Clear(uint8_t R, uint8_t G, uint8_t B);
    // Triangles in screen pixels, drawn in order over what is there (blended by their alpha).
    void AddTriangles2D(const FVertex2* Vertices, size_t Count);
    // Draws the 2D triangles waiting; done before anything else draws.
    void Flush2D();
    // The world batch from the camera, over the whole picture (its depth starts afresh).
    void DrawWorld(const FWorldBatch& Batch, const FWorldCamera& Camera);

    // Waits until everything asked of the driver is drawn.
    void Finish() { Gl.Finish(); }
    // The picture as RGBA rows from the top; false when it cannot be read back.
    bool ReadPixels(int Width, int Height, std::vector<unsigned char>& Out);

private:
    void Upload(unsigned Buffer, const void* Data, size_t Bytes);
    void DrawList(const std::vector<FVertex3>& Vertices);

    FGl Gl;
    unsigned Program2D = 0, Program3D = 0;
    unsigned Vao2D = 0, Vbo2D = 0, Vao3D = 0, Vbo3D = 0;
    int Width = 0, Height = 0;
    std::vector<FVertex2> Pending2D;
    bool bReady = false;
};
