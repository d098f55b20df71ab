#pragma once

#include <QString>

class QWidget;

namespace orgvizor {

// The window's modal message boxes, each with a single OK button. Tests put a recorder in place
// of the real boxes.
class MessageBoxes {
  public:
    enum class Icon { None, Warning, Error };
    virtual ~MessageBoxes() = default;
    virtual void Show(const QString& title, const QString& text, Icon icon) = 0;
};

class QtMessageBoxes : public MessageBoxes {
  public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Show(const QString& title, const QString& text, Icon icon) override;

  private:
    QWidget* parent_;
};

}  // namespace orgvizor
