#pragma once

// Message boxes for the window benchmarks: nothing waits for a click; what a box would say goes
// to standard error, and every question is answered no.

#include <cstdio>

#include "window/message_boxes.h"

namespace orgvizor::bench {

class PrintedBoxes : public MessageBoxes {
  public:
    void Show(const QString&, const QString& text, Icon) override {
        std::fprintf(stderr, "message box: %s\n", qPrintable(text));
    }
    bool Ask(const QString&, const QString& text, Icon, const QString&, const QString&) override {
        std::fprintf(stderr, "question: %s\n", qPrintable(text));
        return false;
    }
};

}  // namespace orgvizor::bench
