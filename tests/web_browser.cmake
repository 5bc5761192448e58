# The page in Debian's chromium, driven by puppeteer-core over the DevTools
# protocol (tests/web/browser/run.js): after the web build's fixture, each case
# serves the page on 127.0.0.1 and compares it with this build's
# vrillox-headless. puppeteer-core comes from the npm registry into this build
# folder, with the versions of the committed lock; it downloads no browser.
set(browserDir ${CMAKE_CURRENT_SOURCE_DIR}/web/browser)
set(browserWork ${CMAKE_CURRENT_BINARY_DIR}/web/browser)
set(browserModules ${browserWork}/npm)

add_test(NAME web.browser.install
  COMMAND sh -c "mkdir -p '${browserModules}' && cp '${browserDir}/package.json' '${browserDir}/package-lock.json' \
'${browserModules}/' && cd '${browserModules}' && npm ci --no-audit --no-fund --loglevel=error")
set_tests_properties(web.browser.install PROPERTIES FIXTURES_SETUP web_browser TIMEOUT 300 LABELS web
  ENVIRONMENT PUPPETEER_SKIP_DOWNLOAD=1)

foreach(case title scaling scripted play pad box downloads sound hiscore typed_name recorded desktop_recording bad_recording)
  add_test(NAME web.browser.${case}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${browserModules}/node_modules
      node ${browserDir}/run.js ${case} --page ${CMAKE_SOURCE_DIR}/build-web/game/page
      --headless $<TARGET_FILE:vrillox-headless> --data ${CMAKE_CURRENT_SOURCE_DIR}/data --work ${browserWork}/${case})
  set_tests_properties(web.browser.${case} PROPERTIES FIXTURES_REQUIRED "web;web_browser" LABELS web TIMEOUT 200
    PROCESSORS 2)
endforeach()
