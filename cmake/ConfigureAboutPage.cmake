# Writes the site's address into the bundle's copy of the about page:
# cmake -DPAGE=<About.html in the bundle> -DSITE=<https://host/path/> -P ConfigureAboutPage.cmake
file(READ ${PAGE} text)
string(REGEX REPLACE "^https://([^/:?#]+).*$" "\\1" host "${SITE}")
string(REPLACE "@FLOXWYN_SITE_URL@" "${SITE}" text "${text}")
string(REPLACE "@FLOXWYN_SITE_HOST@" "${host}" text "${text}")
file(WRITE ${PAGE} "${text}")
