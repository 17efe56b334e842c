// Whether a window's texts are whole: each fits its control, clear of its neighbours and the edge.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace perimo::test {

// One line per problem found among the window's visible labels, buttons, frame titles and boxes
// (each box's placeholder and value must fit inside it); empty when every text is whole, at least 2
// pixels from its neighbours' texts and from the window's edge.
std::vector<std::string> textFitProblems(QWidget &window);

// Texts a user reads in the window (captions, labels, buttons, frame titles), for checks on language.
std::vector<std::string> shownTexts(QWidget &window);

} // namespace perimo::test
