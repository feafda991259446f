// Emoticon tokens of chat texts: "【/" a name or a number "】". Outgoing texts lose the tokens a
// user may not send, name forms become numbers, and texts are written into rich edits with the
// numbered tokens as pictures.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/cstring.h"

// Blanks the always-forbidden tokens, and the member-only ones unless the user is a member.
void StripEmoticonTokens(CString& text);
// The text with each animated emoticon's name and code token turned into its number token.
CString MapEmoticonTokens(const CString& text);

// A piece of a text to be shown: plain text, or emoticon `code` when `text` is empty.
struct EmoticonRun {
  std::u16string text;
  int code = -1;
};
// The pieces InsertEmoticonText writes, and the number of plain characters among them.
std::vector<EmoticonRun> SplitEmoticonText(const CString& text, int* plainCount);

class ISklRichText;
class CSKLShowRichEditCom;

// Writes the text into the rich edit with the number tokens as emoticons; the number of plain
// characters written, 0 without a control.
int InsertEmoticonText(ISklRichText* edit, const CString& text);
// The wealth-level badge (animated when its strip has several frames) with the star strip over
// it, then blanks that keep the badge's width, into a chat line.
void InsertWealthBadges(CSKLShowRichEditCom* edit, bool show, int wealthLevel, int wealthStar);
