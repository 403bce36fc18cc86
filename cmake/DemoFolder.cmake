# The demo game folder ${CMAKE_BINARY_DIR}/demo/game, with the Tarnhollow files to install
# beside it in ${CMAKE_BINARY_DIR}/demo/tarnhollow. Included by the project, this file adds the
# target that makes them; run with -P, it makes them afresh, discarding what a run changed.

set(DEMO_PACKAGE_FILES
    data/trovamen.rmz data/sulvane.dat ldata/oskaveth.dat qvdata/lorimbe.dat sound/belvara.dat)
set(DEMO_TARNHOLLOW_FILES
    data/mirelot.dat data/quentar.dat data/ostwing.col data/ambrit.dat data/cindral.col
    data/tovesk.pal data/ulmarin.dat data/sarnet.pal data/ibrelle.pal data/wendrik0.dat
    data/wendrik1.dat sound/elcorin1.vxq sound/elcorin2.vxq sound/marshlin.vxq)
set(DEMO_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../demo/launchermn.jpg
    ${CMAKE_CURRENT_LIST_DIR}/../demo/quorvane_readme.txt
    ${CMAKE_CURRENT_LIST_DIR}/../demo/quorvane.exe)

function(write_placeholders folder kind)
    foreach(name ${ARGN})
        file(WRITE ${folder}/${name} "${kind} placeholder: ${name}\n")
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    file(REMOVE_RECURSE ${DEMO_DIR}/game ${DEMO_DIR}/tarnhollow)
    write_placeholders(${DEMO_DIR}/game "Quorvane" ${DEMO_PACKAGE_FILES})
    write_placeholders(${DEMO_DIR}/tarnhollow "Tarnhollow" ${DEMO_TARNHOLLOW_FILES})
    file(COPY ${DEMO_SOURCES} DESTINATION ${DEMO_DIR}/game)
    file(CHMOD ${DEMO_DIR}/game/quorvane.exe PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(TOUCH ${DEMO_DIR}/.made)
    return()
endif()

set(DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
add_custom_command(
    OUTPUT ${DEMO_DIR}/.made
    COMMAND ${CMAKE_COMMAND} -DDEMO_DIR=${DEMO_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${DEMO_SOURCES} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Making the demo game folder in ${DEMO_DIR}"
    VERBATIM)
add_custom_target(demo ALL DEPENDS ${DEMO_DIR}/.made)
