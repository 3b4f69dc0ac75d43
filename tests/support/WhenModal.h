#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

// Runs `act` on the application's modal dialog as soon as one is shown, from inside the dialog's own event loop (the
// test's call that opens it does not return before the dialog closes). The watch lives until it has acted or
// `context` goes.
void whenModal(QObject* context, const std::function<void(QWidget*)>& act);
