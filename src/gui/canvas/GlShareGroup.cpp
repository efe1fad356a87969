#include <vtk_glew.h>  // before any GL header

#include "gui/canvas/GlShareGroup.h"
#include "gui/canvas/GlShareGroupPool.h"

#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLShaderCache.h>
#include <vtkOpenGLState.h>
#include <vtkTimerLog.h>
#include <vtkWeakPointer.h>

#include <wx/glcanvas.h>

#include "visu/pipelines/VertexBufferTable.h"

namespace {

// A render window's shader cache that hands out the pool's programs. Its own table stays empty,
// so the render window's release of its resources leaves the programs the other canvases use.
class PooledShaderCache : public vtkOpenGLShaderCache {
 public:
  static PooledShaderCache* New();
  vtkTypeMacro(PooledShaderCache, vtkOpenGLShaderCache);

  void SetPool(std::shared_ptr<GlShareGroup::Pool> pool) { m_pool = std::move(pool); }

  vtkShaderProgram* ReadyShaderProgram(vtkShaderProgram* shader,
                                       vtkTransformFeedback* cap = nullptr) override {
    const bool compiling = shader && !shader->GetCompiled();
    vtkShaderProgram* ready = Superclass::ReadyShaderProgram(shader, cap);
    if (compiling && ready && m_pool) ++m_pool->compiles;
    return ready;
  }
  using Superclass::ReadyShaderProgram;

 protected:
  PooledShaderCache() = default;
  ~PooledShaderCache() override = default;

  vtkShaderProgram* GetShaderProgram(const char* vertexCode, const char* fragmentCode,
                                     const char* geometryCode) override {
    return m_pool->Find(vertexCode ? vertexCode : "", fragmentCode ? fragmentCode : "",
                        geometryCode ? geometryCode : "");
  }
  vtkShaderProgram* GetShaderProgram(std::map<vtkShader::Type, vtkShader*> shaders) override {
    return m_pool->Find(shaders[vtkShader::Vertex]->GetSource(),
                        shaders[vtkShader::Fragment]->GetSource(),
                        shaders[vtkShader::Geometry]->GetSource());
  }

 private:
  PooledShaderCache(const PooledShaderCache&) = delete;
  void operator=(const PooledShaderCache&) = delete;

  std::shared_ptr<GlShareGroup::Pool> m_pool;
};
vtkStandardNewMacro(PooledShaderCache);

// A context's GL state whose shader cache is a pooled one.
class PooledState : public vtkOpenGLState {
 public:
  static PooledState* New();
  vtkTypeMacro(PooledState, vtkOpenGLState);

  void SetPool(std::shared_ptr<GlShareGroup::Pool> pool) {
    PooledShaderCache* cache = PooledShaderCache::New();
    cache->SetPool(std::move(pool));
    ShaderCache->Delete();
    ShaderCache = cache;
    CVertexBufferTable* buffers = CVertexBufferTable::New();
    SetVBOCache(buffers);
    buffers->Delete();
  }

 protected:
  PooledState() = default;
  ~PooledState() override = default;

 private:
  PooledState(const PooledState&) = delete;
  void operator=(const PooledState&) = delete;
};
vtkStandardNewMacro(PooledState);

// The canvases' render window: the GL state it works with (made anew each time the window
// releases its resources, as the toolkit's own state is) has a pooled shader cache.
class PooledRenderWindow : public vtkGenericOpenGLRenderWindow {
 public:
  static PooledRenderWindow* New();
  vtkTypeMacro(PooledRenderWindow, vtkGenericOpenGLRenderWindow);

  void SetPool(std::shared_ptr<GlShareGroup::Pool> pool) {
    m_pool = std::move(pool);
    m_state = NewState();
  }

  vtkOpenGLState* GetState() override { return m_state ? m_state.Get() : Superclass::GetState(); }

  void Render() override {
    Superclass::Render();
    if (auto* table = CVertexBufferTable::SafeDownCast(GetVBOCache())) table->DropUnshared();
  }

  // The toolkit asks its observers whether to stop a long frame at most five times a second,
  // which would leave an event waiting up to a fifth of a second behind a still frame: they are
  // asked every few milliseconds (the question only peeks at the display's queue).
  int CheckAbortStatus() override {
    if (!InAbortCheck) {
      const double now = vtkTimerLog::GetUniversalTime();
      if (now - m_abortCheckTime >= kAbortCheckInterval) {
        InAbortCheck = 1;
        InvokeEvent(vtkCommand::AbortCheckEvent, nullptr);
        InAbortCheck = 0;
        m_abortCheckTime = now;
      }
    }
    return AbortRender;
  }

  // A frame stopped half way is neither copied to the window nor shown: the screen keeps the
  // last whole frame.
  void Frame() override {
    if (AbortRender) return;
    Superclass::Frame();
  }

  void ReleaseGraphicsResources(vtkWindow* window) override {
    ForgetVertexBuffers(this);
    Superclass::ReleaseGraphicsResources(window);
    if (m_state) m_state = NewState();
  }

 protected:
  PooledRenderWindow() = default;
  ~PooledRenderWindow() override = default;

 private:
  PooledRenderWindow(const PooledRenderWindow&) = delete;
  void operator=(const PooledRenderWindow&) = delete;

  vtkSmartPointer<vtkOpenGLState> NewState() const {
    vtkSmartPointer<PooledState> state = vtkSmartPointer<PooledState>::New();
    state->SetPool(m_pool);
    return state;
  }

  static constexpr double kAbortCheckInterval = 0.01;
  std::shared_ptr<GlShareGroup::Pool> m_pool;
  vtkSmartPointer<vtkOpenGLState> m_state;
  double m_abortCheckTime = 0;
};
vtkStandardNewMacro(PooledRenderWindow);

std::weak_ptr<GlShareGroup>& CurrentGroup() {
  static std::weak_ptr<GlShareGroup> group;
  return group;
}

}  // namespace

struct GlShareGroup::LastUser {
  vtkWeakPointer<vtkGenericOpenGLRenderWindow> window;
};

GlShareGroup::GlShareGroup(wxGLCanvas* canvas)
    : m_context(new wxGLContext(canvas)),
      m_pool(std::make_shared<Pool>()),
      m_lastUser(new LastUser) {}

GlShareGroup::~GlShareGroup() = default;

std::shared_ptr<GlShareGroup> GlShareGroup::Join(wxGLCanvas* canvas) {
  std::shared_ptr<GlShareGroup> group = CurrentGroup().lock();
  if (!group) {
    group.reset(new GlShareGroup(canvas));
    CurrentGroup() = group;
  }
  return group;
}

wxGLContext* GlShareGroup::GetContext() const {
  return m_context && m_context->IsOK() ? m_context.get() : nullptr;
}

void GlShareGroup::TakeContext(vtkGenericOpenGLRenderWindow* window) {
  if (!window || m_lastUser->window == window) return;
  m_lastUser->window = window;
  window->GetState()->Reset();
  // Another window may have bound another program since.
  window->GetShaderCache()->ClearLastShaderBound();
}

vtkSmartPointer<vtkGenericOpenGLRenderWindow> GlShareGroup::CreateRenderWindow(bool shared) const {
  vtkSmartPointer<PooledRenderWindow> window = vtkSmartPointer<PooledRenderWindow>::New();
  window->SetPool(shared ? m_pool : std::make_shared<Pool>());
  return window;
}

void GlShareGroup::ReleasePrograms() {
  for (auto& entry : m_pool->programs) entry.second->ReleaseGraphicsResources(nullptr);
}
