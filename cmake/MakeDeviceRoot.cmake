# Lays out a device root at KX5_ROOT_DIR: a Windows folder holding a link to every TrueType
# and OpenType file found under KX5_SYSTEM_FONT_DIR, so "\Windows\*.TTF" lists the host's fonts,
# and to the PostScript fonts (OpenType CFF and Type 1) of the opentype and type1 folders beside
# it, for resource fonts ("\Windows\NimbusSans-Regular.t1").
file(MAKE_DIRECTORY "${KX5_ROOT_DIR}/Windows")
get_filename_component(_kx5_font_share "${KX5_SYSTEM_FONT_DIR}" DIRECTORY)
file(GLOB_RECURSE _kx5_fonts LIST_DIRECTORIES false
  "${KX5_SYSTEM_FONT_DIR}/*.ttf" "${KX5_SYSTEM_FONT_DIR}/*.otf"
  "${_kx5_font_share}/opentype/*.otf" "${_kx5_font_share}/type1/*.t1")
foreach(_font IN LISTS _kx5_fonts)
  get_filename_component(_name "${_font}" NAME)
  if(NOT EXISTS "${KX5_ROOT_DIR}/Windows/${_name}")
    file(CREATE_LINK "${_font}" "${KX5_ROOT_DIR}/Windows/${_name}" SYMBOLIC)
  endif()
endforeach()
