/*
 * Draws through OpenGL with two shader programs, one for flat 2D triangles in pixels and one for a
 * lit world that fades into its sky. Init comes first, with a context current. In a frame,
 * BeginFrame sets the size, AddTriangles2D only gathers vertices in Pending2D, and Flush2D draws
 * them in one call. DrawWorld and ReadPixels flush first, so the order between 2D, world and
 * read-back holds. Each program has its own vertex array and one buffer, refilled through Upload
 * for each draw.
 */
#include "Window/Render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// Takes pixels with the origin at the top left and y downwards, and turns y over for GL. On a 1280
// by 720 screen the point (320, 180) becomes (-0.5, 0.5).
const char* const Vertex2D = R"(#version 330 core
layout(location = 0) in vec2 Position;
layout(location = 1) in vec4 Colour;
uniform vec2 Screen;
out vec4 VColour;
void main()
{
    VColour = Colour;
    gl_Position = vec4(Position.x / Screen.x * 2.0 - 1.0, 1.0 - Position.y / Screen.y * 2.0, 0.0, 1.0);
}
)";

const char* const Fragment2D = R"(#version 330 core
in vec4 VColour;
out vec4 Out;
void main() { Out = VColour; }
)";

// Lit: a sun and a sky that is brighter above than below. Faces are flat, so the light is worked
// out once a corner and not once a pixel. Gridded: a line every metre and a stronger one every five
// on faces turned up, for a sense of motion and distance. Shadow: the normal's first two parts are
// the place across the disc.
const char* const Vertex3D = R"(#version 330 core
layout(location = 0) in vec4 Position; // w: the material
layout(location = 1) in vec3 Normal;
layout(location = 2) in vec4 Colour;
uniform mat4 ViewProjection;
uniform vec3 SunDirection;
out vec3 WorldPosition;
out vec4 VColour;
out vec2 Across;
flat out int Material;
void main()
{
    WorldPosition = Position.xyz;
    Material = int(Position.w + 0.5);
    VColour = Colour;
    Across = Normal.xy;
    if (Material == 0 || Material == 1)
    {
        vec3 N = normalize(Normal);
        float Sun = max(dot(N, SunDirection), 0.0);
        float Sky = 0.5 + 0.5 * N.z;
        VColour.rgb *= 0.22 + 0.20 * Sky + 0.78 * Sun;
        if (Material == 1 && N.z <= 0.7)
        {
            Material = 0; // the grid lies on floors, not on walls
        }
    }
    gl_Position = ViewProjection * vec4(Position.xyz, 1.0);
}
)";

// Everything fades into the sky's colour with distance.
const char* const Fragment3D = R"(#version 330 core
in vec3 WorldPosition;
in vec4 VColour;
in vec2 Across;
flat in int Material;
uniform vec3 Eye;
uniform vec3 FogColour;
uniform vec2 Fog;
out vec4 Out;

float GridLine(vec2 P, float Spacing)
{
    vec2 Cell = P / Spacing;
    vec2 Width = fwidth(Cell);
    vec2 D = abs(fract(Cell - 0.5) - 0.5) / max(Width, vec2(1e-4));
    return 1.0 - min(min(D.x, D.y), 1.0);
}

void main()
{
    float Distance = length(WorldPosition - Eye);
    float Haze = clamp((Distance - Fog.x) / max(Fog.y - Fog.x, 1.0), 0.0, 1.0) * 0.85;
    if (Material == 3)
    {
        // A contact shadow: full strength in the middle, 85% at a little over half the radius,
        // nothing at the rim.
        float R = length(Across);
        float Fall = R < 0.55 ? mix(1.0, 0.85, R / 0.55) : 0.85 * clamp((1.0 - R) / 0.45, 0.0, 1.0);
        Out = vec4(0.0, 0.0, 0.0, VColour.a * Fall * (1.0 - Haze));
        return;
    }
    vec3 Colour = VColour.rgb;
    if (Material == 1)
    {
        float Minor = GridLine(WorldPosition.xy, 100.0);
        float Major = GridLine(WorldPosition.xy, 500.0);
        Colour *= 1.0 - 0.22 * max(Minor, Major * 1.6);
    }
    Out = vec4(mix(Colour, FogColour, Haze), VColour.a);
}
)";

// Returns the shader's name, or 0 with the driver's log in Error. GL never gives 0 to a shader it
// made, so callers can test the result as a flag.
unsigned Compile(const FGl& Gl, GLenum Kind, const char* Source, std::string& Error)
{
    const unsigned Shader = Gl.CreateShader(Kind);
    Gl.ShaderSource(Shader, 1, &Source, nullptr);
    Gl.CompileShader(Shader);
    GLint Ok = 0;
    Gl.GetShaderiv(Shader, GL_COMPILE_STATUS, &Ok);
    if (!Ok)
    {
        char Log[1024] = {};
        // The size passed counts the closing zero, so a longer log is cut short and still ends
        // properly.
        Gl.GetShaderInfoLog(Shader, sizeof(Log), nullptr, Log);
        Error = std::string("the renderer's shader does not compile: ") + Log;
        Gl.DeleteShader(Shader);
        return 0;
    }
    return Shader;
}

// Returns a program the caller must delete, or 0 with Error set.
unsigned Link(const FGl& Gl, const char* VertexSource, const char* FragmentSource, std::string& Error)
{
    const unsigned V = Compile(Gl, GL_VERTEX_SHADER, VertexSource, Error);
    // The fragment shader is not tried after a failed vertex shader, so Error keeps the first
    // reason and testing F covers both.
    const unsigned F = V ? Compile(Gl, GL_FRAGMENT_SHADER, FragmentSource, Error) : 0;
    if (!F)
    {
        if (V)
        {
            Gl.DeleteShader(V);
        }
        return 0;
    }
    const unsigned P = Gl.CreateProgram();
    Gl.AttachShader(P, V);
    Gl.AttachShader(P, F);
    Gl.LinkProgram(P);
    // An attached shader is only marked here. GL frees it together with the program, so neither
    // path below has to think of the shaders again.
    Gl.DeleteShader(V);
    Gl.DeleteShader(F);
    GLint Ok = 0;
    Gl.GetProgramiv(P, GL_LINK_STATUS, &Ok);
    if (!Ok)
    {
        char Log[1024] = {};
        Gl.GetProgramInfoLog(P, sizeof(Log), nullptr, Log);
        Error = std::string("the renderer's shaders do not link: ") + Log;
        Gl.DeleteProgram(P);
        return 0;
    }
    return P;
}

// Column-major view and projection: camera right is screen right, up is up, and GL looks down -Z.
void ViewProjection(const FWorldCamera& C, float Out[16])
{
    // A height of 0 counts as 1, which avoids a division by zero.
    const float Aspect = static_cast<float>(C.Width) / static_cast<float>(C.Height > 0 ? C.Height : 1);
    const float Near = 5.f, Far = 40000.f;
    // Sx is the focal length over half the width. Multiplied by the aspect it becomes the focal
    // length over half the height, so a pixel covers the same angle both ways.
    const float Sx = C.Focal() / (static_cast<float>(C.Width) * 0.5f);
    const float Sy = Sx * Aspect;
    // These map the near plane to -1 and the far plane to 1. At distance 5, view z is -5: A * -5 +
    // B is about 5.001 - 10.001 = -5, and divided by w = 5 it gives -1.
    const float A = (Far + Near) / (Near - Far), B = 2.f * Far * Near / (Near - Far);
    // Rows of the view: right, up, -forward; translation by the eye.
    const FVector R = C.Right, U = C.Up, F = C.Forward * -1.f;
    const float Tr = -FVector::Dot(R, C.Eye), Tu = -FVector::Dot(U, C.Eye), Tf = -FVector::Dot(F, C.Eye);
    const float View[4][4] = {{R.X, R.Y, R.Z, Tr}, {U.X, U.Y, U.Z, Tu}, {F.X, F.Y, F.Z, Tf}, {0, 0, 0, 1}};
    const float Proj[4][4] = {{Sx, 0, 0, 0}, {0, Sy, 0, 0}, {0, 0, A, B}, {0, 0, -1, 0}};
    for (int Row = 0; Row < 4; ++Row)
    {
        for (int Col = 0; Col < 4; ++Col)
        {
            float Sum = 0.f;
            for (int K = 0; K < 4; ++K)
            {
                Sum += Proj[Row][K] * View[K][Col];
            }
            // The sum is the entry of Proj * View at Row and Col. Storing it by columns is what
            // lets DrawWorld upload the matrix with GL_FALSE for transpose.
            Out[Col * 4 + Row] = Sum;
        }
    }
}
} // namespace

// Without a finished Init the function pointers may still be null, so nothing is called. Otherwise
// the context must still be current here.
FGlRenderer::~FGlRenderer()
{
    if (!bReady)
    {
        return;
    }
    Gl.DeleteProgram(Program2D);
    Gl.DeleteProgram(Program3D);
    const unsigned Buffers[] = {Vbo2D, Vbo3D};
    Gl.DeleteBuffers(2, Buffers);
    const unsigned Arrays[] = {Vao2D, Vao3D};
    Gl.DeleteVertexArrays(2, Arrays);
}

bool FGlRenderer::Init(std::string& Error)
{
    if (!Gl.Load(Error))
    {
        return false;
    }
    Program2D = Link(Gl, Vertex2D, Fragment2D, Error);
    // A failed 2D program leaves 0 here as well, so the one test below catches either failure with
    // its own Error.
    Program3D = Program2D ? Link(Gl, Vertex3D, Fragment3D, Error) : 0;
    if (!Program3D)
    {
        return false;
    }
    Gl.GenVertexArrays(1, &Vao2D);
    Gl.GenBuffers(1, &Vbo2D);
    Gl.BindVertexArray(Vao2D);
    // VertexAttribPointer records the buffer bound at that moment in the vertex array. The buffer
    // therefore has to be bound before the layout is described, and drawing later needs only the
    // vertex array.
    Gl.BindBuffer(GL_ARRAY_BUFFER, Vbo2D);
    Gl.EnableVertexAttribArray(0);
    Gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(FVertex2), reinterpret_cast<void*>(0));
    Gl.EnableVertexAttribArray(1);
    // Colour bytes are normalised, so 255 reaches the shader as 1.0. The attribute numbers match
    // the layout locations in the shaders.
    Gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FVertex2),
                           reinterpret_cast<void*>(offsetof(FVertex2, R)));

    Gl.GenVertexArrays(1, &Vao3D);
    Gl.GenBuffers(1, &Vbo3D);
    Gl.BindVertexArray(Vao3D);
    Gl.BindBuffer(GL_ARRAY_BUFFER, Vbo3D);
    Gl.EnableVertexAttribArray(0);
    // Four floats, because the material travels in w beside the position.
    Gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(FVertex3), reinterpret_cast<void*>(0));
    Gl.EnableVertexAttribArray(1);
    Gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(FVertex3),
                           reinterpret_cast<void*>(offsetof(FVertex3, NX)));
    Gl.EnableVertexAttribArray(2);
    Gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FVertex3),
                           reinterpret_cast<void*>(offsetof(FVertex3, R)));
    Gl.BindVertexArray(0);
    // GL keeps an error until it is asked for, so one check covers the calls above.
    if (Gl.GetError() != GL_NO_ERROR)
    {
        Error = "the OpenGL driver refused the renderer's buffers";
        return false;
    }
    bReady = true;
    return true;
}

// Drops 2D triangles left unflushed from the frame before. The size kept here is also the one
// Flush2D uses to scale pixels.
void FGlRenderer::BeginFrame(int InWidth, int InHeight)
{
    Width = InWidth;
    Height = InHeight;
    Pending2D.clear();
    Gl.Viewport(0, 0, Width, Height);
}

void FGlRenderer::Clear(uint8_t R, uint8_t G, uint8_t B)
{
    Pending2D.clear(); // covered anyway
    Gl.ClearColor(R / 255.f, G / 255.f, B / 255.f, 1.f);
    Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Count is in vertices, three to a triangle. They are copied and drawn in the order added, so
// later ones lie on top.
void FGlRenderer::AddTriangles2D(const FVertex2* Vertices, size_t Count)
{
    Pending2D.insert(Pending2D.end(), Vertices, Vertices + Count);
}

void FGlRenderer::Upload(unsigned Buffer, const void* Data, size_t Bytes)
{
    Gl.BindBuffer(GL_ARRAY_BUFFER, Buffer);
    // Orphaning the old storage lets the driver keep drawing from it while this is filled.
    Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Bytes), nullptr, GL_STREAM_DRAW);
    Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Bytes), Data, GL_STREAM_DRAW);
}

// Draws without a depth test, so the 2D neither hides behind the world nor writes depth. Emptying
// the list at the end keeps a second flush from drawing it again.
void FGlRenderer::Flush2D()
{
    if (Pending2D.empty())
    {
        return;
    }
    Gl.Disable(GL_DEPTH_TEST);
    Gl.Enable(GL_BLEND);
    Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Gl.UseProgram(Program2D);
    Gl.Uniform2f(Gl.GetUniformLocation(Program2D, "Screen"), static_cast<float>(Width),
                 static_cast<float>(Height));
    Gl.BindVertexArray(Vao2D);
    Upload(Vbo2D, Pending2D.data(), Pending2D.size() * sizeof(FVertex2));
    Gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(Pending2D.size()));
    Gl.BindVertexArray(0);
    Pending2D.clear();
}

// Expects DrawWorld to have bound the 3D program, its vertex array and the blend and depth state.
// Triangles go out in list order; nothing is sorted here.
void FGlRenderer::DrawList(const std::vector<FVertex3>& Vertices)
{
    if (Vertices.empty())
    {
        return;
    }
    Upload(Vbo3D, Vertices.data(), Vertices.size() * sizeof(FVertex3));
    Gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(Vertices.size()));
}

void FGlRenderer::DrawWorld(const FWorldBatch& Batch, const FWorldCamera& Camera)
{
    // Empties the 2D list before the clear, so that older 2D cannot end up over the world. What
    // should lie on top has to be added after this call.
    Flush2D();
    Gl.ClearColor(Batch.Sky.R / 255.f, Batch.Sky.G / 255.f, Batch.Sky.B / 255.f, 1.f);
    Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float Matrix[16];
    ViewProjection(Camera, Matrix);
    Gl.UseProgram(Program3D);
    Gl.UniformMatrix4fv(Gl.GetUniformLocation(Program3D, "ViewProjection"), 1, GL_FALSE, Matrix);
    // The sun stands high in the south-west, so that faces turned different ways differ.
    const FVector Sun = FVector(-0.35f, -0.45f, 0.82f) / FVector(-0.35f, -0.45f, 0.82f).Size();
    // The shader takes a dot product with this direction, so it must have length 1. A floor then
    // gets 0.22 + 0.20 + 0.78 * 0.82, about 1.06 of its colour, and a face turned straight down
    // only 0.22.
    Gl.Uniform3f(Gl.GetUniformLocation(Program3D, "SunDirection"), Sun.X, Sun.Y, Sun.Z);
    Gl.Uniform3f(Gl.GetUniformLocation(Program3D, "Eye"), Camera.Eye.X, Camera.Eye.Y, Camera.Eye.Z);
    // The fog takes the sky's colour so that distant things melt into the background. The haze
    // stops at 0.85, so they never vanish wholly.
    Gl.Uniform3f(Gl.GetUniformLocation(Program3D, "FogColour"), Batch.Sky.R / 255.f, Batch.Sky.G / 255.f,
                 Batch.Sky.B / 255.f);
    Gl.Uniform2f(Gl.GetUniformLocation(Program3D, "Fog"), Camera.FogStart, Camera.FogEnd);
    Gl.BindVertexArray(Vao3D);

    Gl.Enable(GL_DEPTH_TEST);
    Gl.DepthFunc(GL_LEQUAL);
    Gl.DepthMask(GL_TRUE);
    Gl.Disable(GL_BLEND);
    // Solids are closed: their inner faces never show, and a software rasteriser is spared them.
    Gl.Enable(GL_CULL_FACE);
    Gl.CullFace(GL_BACK);
    Gl.FrontFace(GL_CW); // the world's handedness turns the corners' order on screen
    // Solids go first and fill the depth buffer, which then hides the blended lists where they lie
    // behind.
    DrawList(Batch.Opaque);
    // The lists below, and 2D flushed later, show whichever way their corners run.
    Gl.Disable(GL_CULL_FACE);

    // Shadows lie on the floor: they test depth, a little pulled forward, and write none.
    Gl.Enable(GL_BLEND);
    Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Gl.DepthMask(GL_FALSE);
    Gl.Enable(GL_POLYGON_OFFSET_FILL);
    Gl.PolygonOffset(-2.f, -4.f);
    DrawList(Batch.Shadows);
    Gl.Disable(GL_POLYGON_OFFSET_FILL);
    DrawList(Batch.Translucent);
    // Faded bodies write their depth, nearest first: each shows as one faint layer, not as every
    // part of it and of those behind it laid over each other.
    Gl.DepthMask(GL_TRUE);
    DrawList(Batch.Ghosts);

    Gl.Disable(GL_DEPTH_TEST);
    Gl.BindVertexArray(0);
    Gl.UseProgram(0);
}

// Fills Out with W * H RGBA pixels, top row first. On failure it returns false and Out is left at
// full size, all zeros.
bool FGlRenderer::ReadPixels(int W, int H, std::vector<unsigned char>& Out)
{
    Flush2D();
    Out.assign(static_cast<size_t>(W) * static_cast<size_t>(H) * 4, 0);
    std::vector<unsigned char> Rows(Out.size());
    // Rows are packed without padding, which the Stride below relies on.
    Gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    Gl.ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, Rows.data());
    if (Gl.GetError() != GL_NO_ERROR)
    {
        return false;
    }
    // GL's rows run from the bottom.
    const size_t Stride = static_cast<size_t>(W) * 4;
    // With H = 3, output row 0 comes from GL's row 2 and output row 2 from GL's row 0.
    for (int Y = 0; Y < H; ++Y)
    {
        std::copy_n(Rows.data() + static_cast<size_t>(H - 1 - Y) * Stride, Stride, Out.data() + Y * Stride);
    }
    return true;
}
