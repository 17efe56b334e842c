// Scripted prompts for window tests: records every message, answers dialogs from queues.
#pragma once

#include "ui/qt_prompts.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace perimo::test {

struct SaveRequest
{
    QString filter;
    int flags = 0;
    QString name; // the name the dialog offered
    QString suggestion; // where it started when it offered none
};

class FakePrompts : public Prompts
{
public:
    // Every message shown, in order.
    QStringList messages;
    // Runs when a message is shown (after it is recorded), as if the user acted behind it.
    std::function<void(const QString &)> onMessage;

    // Every question asked, in order, and the answers to give (true for はい).
    QStringList questions;
    std::deque<bool> questionAnswers;

    // Every question about work not saved, in order, and the answers to give.
    QStringList saveQuestions;
    std::deque<SaveChoice> saveChoices;

    // Answers of the open dialogs, in order: a path, or the empty text for Cancel.
    std::deque<QString> openAnswers;
    QStringList openFilters;

    // Answers of the save dialogs, in order: a path, or nothing for Cancel.
    std::deque<std::optional<QString>> saveAnswers;
    std::vector<SaveRequest> saveRequests;

    // Runs at every yield with its number (1, 2, ...); pending events are run afterwards.
    std::function<void(int)> onYield;
    int yields = 0;
    // Whether a long task's check finds a yield due; unset, every check does.
    std::function<bool()> onYieldDue;

    void message(const QString &text) override;
    bool question(const QString &text) override;
    SaveChoice askToSave(const QString &text) override;
    QString openFileName(const QString &filter) override;
    std::optional<QString> saveFileName(
        const QString &filter, int flags, const QString &name, const QString &suggestion) override;
    void yield() override;
    bool yieldDue() override { return !onYieldDue || onYieldDue(); }
};

} // namespace perimo::test
