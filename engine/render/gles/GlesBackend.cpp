#include "engine/render/gles/GlesBackend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>

namespace engine::render {

namespace {

// Instances carry their world matrix, tint, texture layer and where their parts'
// pose matrices start in uPoses (one matrix is four texels, its columns).
const char* kSceneVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aPart;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iTint;
layout(location = 9) in ivec2 iLook;
uniform mat4 uViewProj;
uniform highp sampler2D uPoses;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTint;
flat out float vLayer;
mat4 poseMatrix(int index) {
    int t = index * 4;
    ivec2 at = ivec2(t & 1023, t >> 10);
    return mat4(texelFetch(uPoses, at, 0), texelFetch(uPoses, at + ivec2(1, 0), 0),
                texelFetch(uPoses, at + ivec2(2, 0), 0), texelFetch(uPoses, at + ivec2(3, 0), 0));
}
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    if (iLook.y >= 0) model = model * poseMatrix(iLook.y + int(aPart + 0.5));
    // Rotation times inverse scale: the normal matrix of a TRS without an inverse.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-8)));
    vUv = aUv;
    vTint = iTint;
    vLayer = float(iLook.x);
    gl_Position = uViewProj * model * vec4(aPosition, 1.0);
}
)";

// Light and ambient scale only the colour; alpha comes from texture and tint alone. uLightDir
// points the way the light travels, hence the minus sign, and is not normalised here, so the
// caller must pass unit length.
const char* kSceneFragment = R"(#version 300 es
precision mediump float;
uniform mediump sampler2DArray uTexture;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
in vec3 vNormal;
in vec2 vUv;
in vec4 vTint;
flat in float vLayer;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vec3(vUv, vLayer)) * vTint;
    float lambert = max(dot(normalize(vNormal), -uLightDir), 0.0);
    fragColor = vec4(base.rgb * (uAmbient + uLightColor * lambert), base.a);
}
)";

// Each blob is a flat square in the XZ plane around iBlob.xyz. The corners run from -1 to 1, so
// iBlob.w is half the side and also the radius of the disc the fragment shader cuts out.
const char* kBlobVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iBlob;
uniform mat4 uViewProj;
out vec2 vLocal;
void main() {
    vLocal = aCorner;
    vec3 p = iBlob.xyz + vec3(aCorner.x, 0.0, aCorner.y) * iBlob.w;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Alpha is 0.45 out to 0.55 of the radius and falls smoothly to 0 at the rim: at 0.775, halfway,
// it is 0.225. The square's corners lie about 1.41 from the centre and are discarded.
const char* kBlobFragment = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
out vec4 fragColor;
void main() {
    float d = length(vLocal);
    float a = 0.45 * (1.0 - smoothstep(0.55, 1.0, d));
    if (a <= 0.0) discard;
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// Returns 0 on failure, with the driver's log in error and the shader already deleted, so the
// caller has nothing to free.
GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // GL keeps an attached shader until its program is deleted, so from here on the program alone
    // owns both, whether or not the link worked.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

const void* offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// What the GPU reads per vertex: the model file's vertex and the index of its part.
struct GpuVertex {
    // Must stay first: the attribute setup takes offsets within Vertex and uses them as offsets
    // within GpuVertex.
    Vertex v;
    float part;
};

// A row holds 256 matrices. The vertex shader has this width built in as the mask 1023 and the
// shift 10, so all three must change together.
constexpr int kPoseRowTexels = 1024;  // four texels a matrix, so a matrix never straddles rows
constexpr GLenum kTextureUnitLooks = GL_TEXTURE0, kTextureUnitPoses = GL_TEXTURE1;

}  // namespace

GlesBackend::~GlesBackend() {
    if (!ready_) return;
    for (const Mesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    for (const GpuArray& a : arrays_) glDeleteTextures(1, &a.texture);
    for (unsigned t : flat_)
        if (t) glDeleteTextures(1, &t);
    glDeleteTextures(1, &poseTexture_);
    if (scaledFbo_) {
        glDeleteFramebuffers(1, &scaledFbo_);
        glDeleteRenderbuffers(1, &scaledColor_);
        glDeleteRenderbuffers(1, &scaledDepth_);
    }
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteVertexArrays(1, &blobVao_);
    glDeleteBuffers(1, &blobQuad_);
    glDeleteBuffers(1, &blobInstances_);
    glDeleteProgram(program_);
    glDeleteProgram(blobProgram_);
}

bool GlesBackend::init(std::string& error) {
    program_ = link(kSceneVertex, kSceneFragment, error);
    if (!program_) return false;
    blobProgram_ = link(kBlobVertex, kBlobFragment, error);
    if (!blobProgram_) return false;
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uLightDir_ = glGetUniformLocation(program_, "uLightDir");
    uLightColor_ = glGetUniformLocation(program_, "uLightColor");
    uAmbient_ = glGetUniformLocation(program_, "uAmbient");
    uTexture_ = glGetUniformLocation(program_, "uTexture");
    uPoses_ = glGetUniformLocation(program_, "uPoses");
    uBlobViewProj_ = glGetUniformLocation(blobProgram_, "uViewProj");
    glGenBuffers(1, &instanceBuffer_);
    glGenTextures(1, &poseTexture_);
    reservePoses(1);

    const float quad[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &blobVao_);
    glGenBuffers(1, &blobQuad_);
    glGenBuffers(1, &blobInstances_);
    glBindVertexArray(blobVao_);
    glBindBuffer(GL_ARRAY_BUFFER, blobQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), offset(0));
    glBindBuffer(GL_ARRAY_BUFFER, blobInstances_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowBlob), offset(0));
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    ready_ = true;
    return true;
}

// Joins the parts into one vertex and one index list and records the attribute layout in a vertex
// array, so a draw needs only that one bind. The mesh id is the index in meshes_, which only
// grows, so ids stay valid.
ModelHandle GlesBackend::uploadModel(const ModelAsset& model) {
    ModelHandle h{static_cast<MeshId>(meshes_.size()), static_cast<std::uint32_t>(model.parts.size())};
    // The parts in one mesh, so a model costs one draw whatever its pose.
    std::vector<GpuVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (std::size_t p = 0; p < model.parts.size(); ++p) {
        const ModelPart& part = model.parts[p];
        // Part indices count from the part's own first vertex. If part 0 has 24 vertices, index 0
        // of part 1 becomes 24.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // The shader adds the part number to the instance's pose start: part 2 with pose 10 reads
        // matrix 12, which begins at texel 48.
        for (const Vertex& v : part.vertices) vertices.push_back({v, static_cast<float>(p)});
        for (std::uint32_t i : part.indices) indices.push_back(base + i);
    }
    Mesh m;
    m.indexCount = static_cast<int>(indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vertices);
    glGenBuffers(1, &m.indices);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), offset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), offset(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), offset(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), offset(offsetof(GpuVertex, part)));
    // Every mesh reads its instances from the one shared stream.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              offset(offsetof(InstanceData, model) + c * 4 * sizeof(float)));
        glVertexAttribDivisor(4 + c, 1);
    }
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), offset(offsetof(InstanceData, tint)));
    glVertexAttribDivisor(8, 1);
    // Slot 9 reads layer and pose as one pair of ints, so they must be neighbours.
    static_assert(offsetof(InstanceData, pose) == offsetof(InstanceData, layer) + 4);
    glEnableVertexAttribArray(9);
    glVertexAttribIPointer(9, 2, GL_INT, sizeof(InstanceData), offset(offsetof(InstanceData, layer)));
    glVertexAttribDivisor(9, 1);
    // The index buffer binding is part of the vertex array, so it has to be made while m.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    meshes_.push_back(m);
    return h;
}

TextureId GlesBackend::uploadTexture(std::string_view, const Image& image) {
    // Nothing goes to the GPU yet. The 0 keeps flat_ as long as textures_, so one id indexes both.
    flat_.push_back(0);
    return textures_.add(image);
}

unsigned GlesBackend::glTexture(TextureId id) {
    if (id >= textures_.size()) return 0;
    if (flat_[id]) return flat_[id];
    // The UI draws a texture on its own, from the image as loaded.
    const Image& image = textures_.image(id);
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamped: a sliced frame's edge pieces must not blend in texels from the far side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    flat_[id] = t;
    return t;
}

// Returns at once if the versions match, appends the new layers if they fit, and otherwise
// reallocates and sends everything. It binds the texture only when it uploads, so the caller must
// bind it itself.
void GlesBackend::syncArray(std::uint32_t index) {
    if (index >= textures_.arrays().size()) return;
    if (arrays_.size() <= index) arrays_.resize(index + 1);
    const TextureArrays::Array& src = textures_.arrays()[index];
    GpuArray& a = arrays_[index];
    if (a.texture && a.version == src.version) return;
    const std::size_t layerBytes = static_cast<std::size_t>(src.side) * src.side * 4;
    int from = a.layers;
    if (!a.texture || src.layers > a.capacity) {
        // Storage for twice the layers, so a level's textures arriving one by one re-upload little.
        if (!a.texture) glGenTextures(1, &a.texture);
        // With 3 layers stored and a 4th added, capacity goes from 3 to 6, so the 5th and 6th are
        // appended without reallocating.
        a.capacity = std::max(src.layers, a.capacity * 2);
        glBindTexture(GL_TEXTURE_2D_ARRAY, a.texture);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, src.side, src.side, a.capacity, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // New storage has lost the old contents, so layers sent earlier go up again from the CPU
        // copy.
        from = 0;
    }
    glBindTexture(GL_TEXTURE_2D_ARRAY, a.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (src.layers > from)
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, from, src.side, src.side, src.layers - from, GL_RGBA,
                        GL_UNSIGNED_BYTE, src.rgba.data() + layerBytes * static_cast<std::size_t>(from));
    // Only level 0 was written, so the smaller levels are rebuilt from it.
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    a.layers = src.layers;
    a.version = src.version;
}

// Grows the pose texture and never shrinks it. Growing discards the contents, so it has to come
// before the matrices are written, as in setPoses().
void GlesBackend::reservePoses(std::size_t matrices) {
    const int rows = static_cast<int>((matrices * 4 + kPoseRowTexels - 1) / kPoseRowTexels);
    if (rows <= poseRows_) return;
    poseRows_ = std::max(rows, poseRows_ * 2);
    glActiveTexture(kTextureUnitPoses);
    glBindTexture(GL_TEXTURE_2D, poseTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kPoseRowTexels, poseRows_, 0, GL_RGBA, GL_FLOAT, nullptr);
    // Float textures are not filterable in GLES 3.0; texelFetch never filters anyway.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glActiveTexture(kTextureUnitLooks);
}

// Writes from matrix 0 on, so InstanceData::pose counts from the start of this array, and the call
// must precede the draws that use it. With count 0 the old contents stay.
void GlesBackend::setPoses(const Mat4* poses, std::size_t count) {
    if (count == 0) return;
    reservePoses(count);
    glActiveTexture(kTextureUnitPoses);
    glBindTexture(GL_TEXTURE_2D, poseTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const std::size_t texels = count * 4;
    // A sub-image is a rectangle, so a partly filled last row goes separately: 300 matrices are
    // 1200 texels, one full row and 176 more, whose data starts 4096 floats in.
    const int fullRows = static_cast<int>(texels / kPoseRowTexels);
    const int rest = static_cast<int>(texels % kPoseRowTexels);
    const float* data = poses[0].m;
    if (fullRows > 0) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPoseRowTexels, fullRows, GL_RGBA, GL_FLOAT, data);
    if (rest > 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, fullRows, rest, 1, GL_RGBA, GL_FLOAT,
                        data + static_cast<std::size_t>(fullRows) * kPoseRowTexels * 4);
    glActiveTexture(kTextureUnitLooks);
}

void GlesBackend::bindScaledTarget(int width, int height) {
    if (!scaledFbo_) {
        glGenFramebuffers(1, &scaledFbo_);
        glGenRenderbuffers(1, &scaledColor_);
        glGenRenderbuffers(1, &scaledDepth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
    if (width != scaledWidth_ || height != scaledHeight_) {
        glBindRenderbuffer(GL_RENDERBUFFER, scaledColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, scaledDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaledDepth_);
        scaledWidth_ = width;
        scaledHeight_ = height;
    }
}

void GlesBackend::beginFrame(const FrameParams& f) {
    stats_ = {};
    frameWidth_ = f.viewportWidth;
    frameHeight_ = f.viewportHeight;
    const float k = f.resolutionScale > 0.1f && f.resolutionScale < 1 ? f.resolutionScale : 1;
    const int w = std::max(1, static_cast<int>(static_cast<float>(f.viewportWidth) * k + 0.5f));
    const int h = std::max(1, static_cast<int>(static_cast<float>(f.viewportHeight) * k + 0.5f));
    scaled_ = k < 1 && f.viewportWidth > 0 && f.viewportHeight > 0;
    if (scaled_) {
        bindScaledTarget(w, h);
        // A driver that cannot make the target draws at full size instead.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            scaled_ = false;
        }
    }
    if (scaled_) glViewport(0, 0, w, h);
    else glViewport(0, 0, f.viewportWidth, f.viewportHeight);
    glClearColor(f.clear.r, f.clear.g, f.clear.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Models come from our own tools and from artists; faces are drawn from both sides
    // rather than trusting every file's winding.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    Mat4 vp = f.projection * f.view;
    glUseProgram(blobProgram_);
    glUniformMatrix4fv(uBlobViewProj_, 1, GL_FALSE, vp.m);
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, vp.m);
    glUniform3f(uLightDir_, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
    glUniform3f(uLightColor_, f.lightColor.r, f.lightColor.g, f.lightColor.b);
    glUniform3f(uAmbient_, f.ambient.r, f.ambient.g, f.ambient.b);
    glUniform1i(uTexture_, 0);
    glUniform1i(uPoses_, 1);
    glActiveTexture(kTextureUnitPoses);
    glBindTexture(GL_TEXTURE_2D, poseTexture_);
    glActiveTexture(kTextureUnitLooks);
}

// Leaves blend and depth state as it finds them, so one method serves opaque and translucent
// batches. GL copies the instances during the call, so the caller may reuse the array afterwards.
// An empty batch or unknown mesh is skipped and not counted.
void GlesBackend::drawInstanced(MeshId mesh, std::uint32_t textureArray, const InstanceData* instances,
                                std::size_t count) {
    if (count == 0 || mesh >= meshes_.size()) return;
    const Mesh& m = meshes_[mesh];
    syncArray(textureArray);
    glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray < arrays_.size() ? arrays_[textureArray].texture : 0);
    // Fresh storage each draw: the driver never waits for the previous batch.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(InstanceData)), instances, GL_STREAM_DRAW);
    glBindVertexArray(m.vao);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++stats_.drawCalls;
    stats_.instances += count;
    stats_.triangles += static_cast<std::uint64_t>(m.indexCount / 3) * count;
}

// Ends with blending off and depth writes on, so it must not run between beginTranslucent() and
// endTranslucent().
void GlesBackend::drawShadowBlobs(const ShadowBlob* blobs, std::size_t count) {
    if (count == 0) return;
    glUseProgram(blobProgram_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blobs are tested against depth but do not write it, so overlapping ones both blend and
    // neither hides later draws.
    glDepthMask(GL_FALSE);
    // Lifted toward the camera so the disc never fights the ground it lies on.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glBindBuffer(GL_ARRAY_BUFFER, blobInstances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(ShadowBlob)), blobs, GL_STREAM_DRAW);
    glBindVertexArray(blobVao_);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(count));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glUseProgram(program_);
    ++stats_.drawCalls;
    stats_.triangles += 2 * count;
    stats_.instances += count;
}

// The depth test stays on while depth writes go off: opaque surfaces still hide what is behind
// them, but translucent ones do not hide each other, so their draw order shows in the result.
void GlesBackend::beginTranslucent() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
}

// Without this call, later opaque draws would blend and leave no depth.
void GlesBackend::endTranslucent() {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlesBackend::endFrame() {
    if (scaled_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, scaledWidth_, scaledHeight_, 0, 0, frameWidth_, frameHeight_, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, frameWidth_, frameHeight_);
        scaled_ = false;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

}  // namespace engine::render
