# Lays out the install tree from a manifest: cmake -DMANIFEST=file -DTREE=folder -P assemble.cmake
# The tree is made anew each time, so that a file dropped from the build leaves the package too.
file(REMOVE_RECURSE ${TREE})
file(MAKE_DIRECTORY ${TREE})
file(STRINGS ${MANIFEST} items)
foreach(item IN LISTS items)
  string(FIND "${item}" "|" bar)
  string(SUBSTRING "${item}" 0 ${bar} name)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${item}" ${from} -1 source)
  get_filename_component(folder ${TREE}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${source} ${TREE}/${name})
endforeach()
