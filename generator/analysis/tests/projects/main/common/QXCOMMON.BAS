Attribute VB_Name = "QXCOMMON"
Option Explicit
