# Writes the contact sheet's SVG: every rendered picture at its own size (or
# enlarged by a whole factor), labelled, in rows over a checkerboard (so
# transparency shows).
#   cmake -DART_DIR=<dir> -DITEMS=<file=label[=factor]|...> -DOUTPUT=<sheet.svg> -P ContactSheet.cmake
# Picture sizes come from the PNG header (width and height at bytes 16 to 23).

set(sheet_width 1180)
set(gap 20)
set(label_height 16)
set(min_cell 104) # room for a label under a small picture
set(x ${gap})
set(y ${gap})
set(row_height 0)
set(body "")
string(REPLACE "|" ";" items "${ITEMS}")
foreach(item IN LISTS items)
    string(REGEX MATCH "^([^=]+)=([^=]*)(=([0-9]+))?$" _ "${item}")
    set(file "${CMAKE_MATCH_1}")
    set(label "${CMAKE_MATCH_2}")
    set(factor 1)
    if(CMAKE_MATCH_4)
        set(factor ${CMAKE_MATCH_4})
    endif()
    file(READ "${ART_DIR}/${file}" header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${header}" 0 8 width_hex)
    string(SUBSTRING "${header}" 8 8 height_hex)
    math(EXPR width "0x${width_hex} * ${factor}")
    math(EXPR height "0x${height_hex} * ${factor}")
    set(cell ${width})
    if(cell LESS min_cell)
        set(cell ${min_cell})
    endif()
    math(EXPR right "${x} + ${cell}")
    if(right GREATER sheet_width AND x GREATER gap)
        math(EXPR y "${y} + ${row_height} + ${label_height} + ${gap}")
        set(x ${gap})
        set(row_height 0)
    endif()
    math(EXPR label_y "${y} + ${height} + 13")
    string(APPEND body "  <rect x=\"${x}\" y=\"${y}\" width=\"${width}\" height=\"${height}\" fill=\"url(#checker)\"/>\n")
    string(APPEND body "  <image style=\"image-rendering:pixelated\" x=\"${x}\" y=\"${y}\" width=\"${width}\" height=\"${height}\" xlink:href=\"${file}\"/>\n")
    string(APPEND body "  <text x=\"${x}\" y=\"${label_y}\">${label}</text>\n")
    math(EXPR x "${x} + ${cell} + ${gap}")
    if(height GREATER row_height)
        set(row_height ${height})
    endif()
endforeach()
math(EXPR sheet_height "${y} + ${row_height} + ${label_height} + ${gap}")

file(WRITE "${OUTPUT}" "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"${sheet_width}\" height=\"${sheet_height}\">
  <defs>
    <pattern id=\"checker\" width=\"16\" height=\"16\" patternUnits=\"userSpaceOnUse\">
      <rect width=\"16\" height=\"16\" fill=\"#FFFFFF\"/>
      <rect width=\"8\" height=\"8\" fill=\"#DADADF\"/>
      <rect x=\"8\" y=\"8\" width=\"8\" height=\"8\" fill=\"#DADADF\"/>
    </pattern>
  </defs>
  <rect width=\"${sheet_width}\" height=\"${sheet_height}\" fill=\"#8E8E99\"/>
  <g font-family=\"Lato\" font-size=\"11\" fill=\"#FFFFFF\">
${body}  </g>
</svg>
")
