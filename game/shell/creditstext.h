// What the banner and the Credits window say. Brikx names no persons: it credits the roles of
// the project that made it and the free software the player's copy is made of, each with its
// real home page where it has one; the help file's topic "licences" gives their terms.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace brikx::credits {

// The main menu banner's 28 lines, from the top.
QStringList bannerLines();

// One name in the Credits window's right column, with the address of its link (empty for
// none). Several names may share a row; LEFT is their offset in the column.
struct Entry {
    int top;
    int left;
    QString name;
    QString url;
};
std::vector<Entry> creditsEntries();

// The large turned notice behind the left column.
QString rightsNotice();

}  // namespace brikx::credits
