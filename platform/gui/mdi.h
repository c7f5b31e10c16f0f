#pragma once
// Multiple-document forms: a parent form (fsMDIForm) holds a client window
// filling what its other controls leave, and child forms (fsMDIChild) live
// in it as child windows with a frame and caption of their own. The client
// window keeps which child is active (the one drawn with the active caption
// and holding the focus while the parent is active), maximises a child over
// its whole area (the parent's caption then names the child, and the
// parent's menu bar carries the child's minimise, restore and close
// buttons), lines minimised children up at its bottom, tiles and cascades
// them, and lists them under the parent's window menu. It answers the
// WM_MDI* messages; a component may replace its window procedure and see
// them after the default handling. User-interface thread only.

#include <map>
#include <vector>

#include "platform/gui/custom_control.h"
#include "platform/gui/form.h"

class TMenuItem;

// Height of the caption of a child form drawn by the window system, and the
// size of a minimised child.
constexpr int kMDICaptionHeight = 18;
constexpr int kMDIIconWidth = 160;

class TMDIClient : public TCustomControl {
 public:
  explicit TMDIClient(TForm* AForm);
  ~TMDIClient() override;

  TForm* Form() const { return form_; }
  // The child forms in z-order (the topmost first), hidden ones and those
  // being destroyed left out.
  std::vector<TForm*> Children() const;
  // The same in the order they were first shown.
  std::vector<TForm*> InOrder() const;
  // The active child (0 when none).
  HWND ActiveChild() const;
  // Makes the child active: it comes to the top, the previous active child
  // and the new one hear WM_MDIACTIVATE (wParam the one losing, lParam the
  // one gaining the activation), and the new one takes the focus while the
  // parent is active. A maximised child passes its maximised state on.
  void Activate(HWND Child);
  // The parent's caption with the maximised active child's name.
  void UpdateFrameCaption();
  // The parent's window menu lists the children again.
  void RefreshWindowMenu();

  // The arrangements the client makes by itself.
  void TileChildren(bool Horizontal);
  void CascadeChildren();
  void ArrangeIcons();

 protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TForm;
  friend void MDIChildDestroying(TForm& Form);
  void ChildGone(HWND Child);
  void ChildSized(TForm& Child, WPARAM Kind);
  TForm* form_;
  HWND active_ = 0;
  // Bounds of minimised children before they were minimised.
  std::map<HWND, TRect> iconic_;
  std::vector<HWND> order_;
  std::vector<TMenuItem*> windowItems_;
};

// The window procedure parts and hooks TForm calls for its MDI styles.
void SetMDIStyle(TForm& Form, TFormStyle From, TFormStyle To);
void MDIChildCreateParams(TForm& Form, TCreateParams& Params);
void MDIChildFocused(TForm& Form);
void MDIChildDestroying(TForm& Form);

// Where the window system draws a child form's frame parts (window
// coordinates): the frame width on each side and the caption height (0
// when maximised, or when the caption bits are cleared: the form draws its
// own frame then), and the three caption buttons (empty when absent).
struct TMDIChildFrame {
  int Frame = 0;
  int Caption = 0;
  TRect Close, Max, Min;
};
TMDIChildFrame MDIChildFrameOf(DWORD Style, bool Maximized, int Width);

// The child buttons a maximised child puts at the right end of its
// parent's menu bar (window coordinates of the parent): minimise, restore,
// close; empty without a maximised child or a menu bar.
struct TMDIBarButtons {
  TRect Min, Restore, Close;
};
TMDIBarButtons MDIBarButtons(TForm& Parent);
