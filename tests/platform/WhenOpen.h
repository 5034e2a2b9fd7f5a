// Answers the modal dialog of type D once it is open.
#pragma once
#include <QApplication>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

template <class D> void WhenOpen(std::function<void(D*)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        answer(d);
    });
}
