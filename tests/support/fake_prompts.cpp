// Scripted prompts: a dialog the script did not expect fails the test.
#include "support/fake_prompts.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace perimo::test {

// Stands in for the user: a call is recorded first, then a dialog takes its answer from the front
// of its own queue. A dialog with an empty queue adds a test failure that does not stop the test,
// and returns the declining answer so the calling code can carry on. Tests must therefore fill the
// queues before the action that opens the dialogs.
void FakePrompts::message(const QString &text)
{
    messages << text;
    if (onMessage)
        onMessage(text);
}

bool FakePrompts::question(const QString &text)
{
    questions << text;
    if (questionAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

SaveChoice FakePrompts::askToSave(const QString &text)
{
    saveQuestions << text;
    if (saveChoices.empty()) {
        ADD_FAILURE() << "unexpected question about unsaved work: " << text.toStdString();
        return SaveChoice::Cancel;
    }
    const SaveChoice answer = saveChoices.front();
    saveChoices.pop_front();
    return answer;
}

QString FakePrompts::openFileName(const QString &filter)
{
    openFilters << filter;
    if (openAnswers.empty()) {
        ADD_FAILURE() << "unexpected open dialog";
        return {};
    }
    QString answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

std::optional<QString> FakePrompts::saveFileName(
    const QString &filter, int flags, const QString &name, const QString &suggestion)
{
    saveRequests.push_back({ filter, flags, name, suggestion });
    if (saveAnswers.empty()) {
        ADD_FAILURE() << "unexpected save dialog";
        return std::nullopt;
    }
    // An empty optional in the queue is a scripted Cancel and passes; only an empty queue counts
    // as unexpected.
    std::optional<QString> answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

void FakePrompts::yield()
{
    // Counted before the callback, so the first yield is number 1.
    ++yields;
    if (onYield)
        onYield(yields);
    QCoreApplication::processEvents();
}

} // namespace perimo::test
