#pragma once
// A developer overlay over the game in the browser page (a debug panel), the page's counterpart of
// WindowOverlay: the page host hands it the pointer and the keyboard before the game and draws it
// after the game's frame. Without one (the default) the host pays one null test per event and
// per frame, and listens to no key.
//
// Contract:
// - Attach runs once, with the page's WebGL 2 context current; Detach before the host goes.
//   ContextLost and ContextRestored follow the browser's: between them no GL object may be used
//   or deleted, and after the restore every GL object must be made again.
// - Pointer positions are CSS pixels from the canvas's top-left corner: the mouse, or the first
//   finger down (other fingers never reach the overlay). A Press the overlay takes (true) is its
//   own with every Move and the Release or Cancel that follow; a Press it leaves goes to the game
//   with all that follows. Moves of a mouse with no button held are shown to the overlay (hover)
//   and then go on to the game as before.
// - Keys come by the browser's KeyboardEvent.key ("F1", "a", "Backspace"); true takes the key from
//   the game and from the page's default action.
// - Draw runs after every drawn game frame, with the canvas's CSS size and its drawing-buffer
//   pixels per CSS pixel.
namespace eng {

class PageOverlay {
 public:
  enum class Phase { Press, Move, Release, Cancel };
  virtual ~PageOverlay() = default;
  virtual void Attach() = 0;
  virtual void Detach() = 0;
  virtual void ContextLost() = 0;
  virtual void ContextRestored() = 0;
  virtual bool OnPointer(Phase phase, double cssX, double cssY) = 0;
  virtual bool OnKey(const char* key, bool down) = 0;
  virtual void Draw(float realDt, double cssWidth, double cssHeight, double pixelRatio) = 0;
};

}  // namespace eng
