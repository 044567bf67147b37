# Writes the icon PNG as a C++ source: ICON (the PNG), OUTPUT (the source).
file(READ "${ICON}" bytes HEX)
string(LENGTH "${bytes}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
    "#include \"IconData.h\"\n\n"
    "alignas(4) const unsigned char kIconPng[] = {${bytes}};\n"
    "const std::size_t kIconPngSize = ${size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
