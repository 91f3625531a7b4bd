#!/bin/sh
# Extracts the marked texts of the sources into po/brisel.pot and merges the
# template into every catalogue named in po/LINGUAS. Run it after changing a
# user-visible text; new or changed entries then show as untranslated or
# fuzzy in each catalogue until a translator fills them in.
set -eu
cd "$(dirname "$0")/.."
find src -name '*.cpp' -o -name '*.hpp' | LC_ALL=C sort > po/POTFILES
# localized(key), Text::key(key, ...), localizedMessage(pattern, ...) and the
# marker N_(text) are the ways a text reaches the string table.
xgettext --language=C++ --from-code=UTF-8 --files-from=po/POTFILES \
  --keyword=localized:1 --keyword=localizedMessage:1 --keyword=key:1 --keyword=N_:1 \
  --keyword=localizedPlural:1,2 \
  --add-comments=TRANSLATORS: --sort-by-file --package-name=Brisel --no-location \
  --output=po/brisel.pot
rm po/POTFILES
for lang in $(grep -v '^#' po/LINGUAS); do
  msgmerge --quiet --update --backup=none --no-fuzzy-matching "po/$lang.po" po/brisel.pot
done
