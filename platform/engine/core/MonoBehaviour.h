#pragma once
// Base of scripted behaviours. The engine calls the virtual messages below (each optional):
//
//   Awake      once, when the component is added to an active object, or when its object first
//              becomes active in the hierarchy
//   OnEnable   after Awake and whenever the behaviour becomes enabled on an active object
//   Start      once, in the player loop before the behaviour's first Update
//   Update     every frame, after input and before coroutines resume
//   LateUpdate every frame, after coroutines resumed
//   OnRenderObject  once for every camera that renders, after its scene objects (Camera::current
//              is that camera)
//   OnDrawGizmos for every camera whose gizmos are on, before the gizmo shapes are drawn
//   OnGUI      once a frame in the GUI pass, after every camera rendered (the gui module's
//              GUIPass; immediate-mode GUI calls made here are drawn over the screen)
//   OnDisable  when it stops being enabled and active (disabled, deactivated, destroyed)
//   OnDestroy  once, when it is destroyed (only if it was awake)
//
// Behaviours are called in the order they were created. An exception thrown by a message is
// logged (Debug::LogException) and the loop goes on with the next behaviour.
//
// Coroutines run on a behaviour (their host): they stop when it is disabled, its object is
// deactivated or either is destroyed.

#include <cstdint>

#include "platform/engine/core/Behaviour.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/base/CoroutineHost.h"
#include "platform/engine/base/IEnumerator.h"

namespace engine {

class MonoBehaviour : public Behaviour, public ICoroutineHost {
 public:
  ~MonoBehaviour() override;

  // Not destroyed and its game object active in the hierarchy.
  bool IsCoroutineHostActive() const override;

  // Starts routine on this behaviour: its first step runs inside this call. Returns the handle.
  // On a behaviour whose object is inactive or destroyed nothing starts: an error is logged and
  // the returned handle is already finished. An exception in the first step is logged and ends
  // the routine (the call itself does not throw).
  Coroutine StartCoroutine(IEnumerator routine);
  // Stops the routine of handle when it runs on this behaviour.
  void StopCoroutine(const Coroutine& handle);
  // Stops the coroutine whose outermost routine is routine, when it runs on this behaviour.
  void StopCoroutine(const IEnumerator& routine);
  void StopAllCoroutines();

  // The renderer's and the GUI pass's way to deliver the render messages above (the messages themselves stay
  // protected, as the other messages are). SendRenderObject tells whether the behaviour has a
  // render message of its own (false when only the empty default ran).
  bool SendRenderObject() {
    renderObjectDefaultRan_ = false;
    renderObjectKind_ = RenderObjectKind::Own;  // kept should the message throw
    OnRenderObject();
    renderObjectKind_ = renderObjectDefaultRan_ ? RenderObjectKind::None : RenderObjectKind::Own;
    return !renderObjectDefaultRan_;
  }

  // What the last SendRenderObject found (Unknown before the first).
  enum class RenderObjectKind { Unknown, None, Own };
  RenderObjectKind renderObjectKind() const { return renderObjectKind_; }

  // True when what OnRenderObject draws follows only from what the scene revision follows
  // (SceneRevision.h), the textures it samples through the graphics device and the behaviour's
  // own settings, given as stamp: a number that changes whenever they do (InputStamp.h). False,
  // the default, makes every camera that delivers the message draw every frame.
  virtual bool RenderObjectStamp(std::uint64_t& stamp) const {
    stamp = 0;
    return false;
  }
  void SendDrawGizmos() { OnDrawGizmos(); }
  void SendGUI() { OnGUI(); }

 protected:
  MonoBehaviour();
  MonoBehaviour(const MonoBehaviour& other);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnRenderObject() { renderObjectDefaultRan_ = true; }
  virtual void OnDrawGizmos() {}
  virtual void OnGUI() {}

 private:
  friend class internal::ObjectAccess;
  void OnEnabledChanged() override;

  bool awake_ = false;    // Awake has been called
  bool started_ = false;  // Start has been called
  bool enabledNow_ = false;  // OnEnable called without a matching OnDisable
  bool renderObjectDefaultRan_ = false;  // the last SendRenderObject reached the empty default
  RenderObjectKind renderObjectKind_ = RenderObjectKind::Unknown;
};

}  // namespace engine
