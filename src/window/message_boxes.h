#pragma once

#include <QString>

class QWidget;

namespace orgvizor {

// The window's modal message boxes: a message with a single OK button, or a choice between two
// buttons. Tests put a recorder in place of the real boxes.
class MessageBoxes {
  public:
    enum class Icon { None, Warning, Error, Program };  // Program: the program's own icon
    virtual ~MessageBoxes() = default;
    virtual void Show(const QString& title, const QString& text, Icon icon) = 0;
    // True when the user takes `accept`; `reject` (also Esc and the title bar's close) is the
    // default button.
    virtual bool Ask(const QString& title, const QString& text, Icon icon, const QString& accept,
                     const QString& reject) = 0;
};

// For a stop signal: the modal boxes and dialogs open now are closed as Esc closes them, and
// from then on QtMessageBoxes show nothing and answer every question with its default,
// `reject`: a stop signal never waits for a click. On the window's thread.
void EndModalBoxes();

class QtMessageBoxes : public MessageBoxes {
  public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void Show(const QString& title, const QString& text, Icon icon) override;
    bool Ask(const QString& title, const QString& text, Icon icon, const QString& accept,
             const QString& reject) override;

  private:
    QWidget* parent_;
};

}  // namespace orgvizor
