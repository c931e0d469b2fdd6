Attribute VB_Name = "NOSECT01"
Option Explicit
